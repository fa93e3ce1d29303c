/*
 * Holds the process's single set of frame callbacks, empty until installed and replaced whole.
 */
#include "shell/FrameParts.h"

namespace {

FrameParts &parts()
{
    static FrameParts installed;
    return installed;
}

} // namespace

void SetFrameParts(FrameParts installed)
{
    parts() = std::move(installed);
}

const FrameParts &InstalledFrameParts()
{
    return parts();
}
