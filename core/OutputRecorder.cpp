/*
 * Recorders form a stack through one global pointer, so they must be destroyed in reverse order of
 * construction; Take reaches only the newest.
 */
#include "core/OutputRecorder.h"

namespace {

OutputRecorder* installed = nullptr;

} // namespace

OutputRecorder::OutputRecorder() : m_previous(installed)
{
    installed = this;
}

OutputRecorder::~OutputRecorder()
{
    installed = m_previous;
}

bool OutputRecorder::Take(const QString& report, const QVariantList& arguments)
{
    if (!installed)
        return false;
    installed->calls.append({report, arguments});
    return true;
}
