#pragma once
// What every window of the program is given: the registry of windows and
// the platform services, each behind its interface so that tests replace
// them. Nothing here is global; the program builds one context in main().

#include "platform/error_log.h"
#include "platform/prompter.h"
#include "platform/process_starter.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_registry.h"

#include <QString>

namespace tamsel::ui {

struct app_context {
    window_registry& windows;
    prompter& prompts;
    shell& desktop;
    process_starter& processes;
    settings_store& store;
    error_log& log;
    // The command line: the arguments as the program got them, joined by
    // blanks (not trimmed).
    QString command_line;
    // The folder of the program, ending with "/".
    QString application_folder;
    // Interval of the splash's animation timer.
    int splash_tick_ms = 300;
};

}  // namespace tamsel::ui
