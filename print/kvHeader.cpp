#include "print/kvHeader.h"
