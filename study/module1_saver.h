#pragma once
// Two shared routines of the standard module for screen savers that nothing
// in the program calls. The desktop here has no counterpart for either
// original call, so they are kept small and safe.

#include "model/question_record.h"
#include "platform/app_context.h"

namespace tamsel::Module1 {

// Would tell the desktop whether a screen saver is running. Only the flags
// -1 and 0 are taken (any other value gives 0 at once). There is no such
// call on this platform: the answer is always 0, the desktop's "not done",
// so that no caller takes it for done.
int set_screensaver_running(int16 flag);

// The number after the first three characters of a command line such as
// "/p 4194307" (leading blanks skipped, digits up to the first other
// character); 0 when there is none.
qulonglong preview_parent_handle(const QString& command_line);

// Puts a loaded top-level window into the preview window whose handle the
// command line names, filling it, shown without being activated. Only a
// window of this program can be that parent: a handle of another program's
// window (or none at all) leaves everything as it is and gives false.
bool embed_in_preview(ui::app_context& context, const QString& window_name);

}  // namespace tamsel::Module1
