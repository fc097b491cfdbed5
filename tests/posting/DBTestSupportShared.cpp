// The database layer's test fixtures (PostgreSQL scratch databases, test folders),
// compiled into this test program as well.
#include "db/DBTestSupport.cpp"
