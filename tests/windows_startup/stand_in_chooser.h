#pragma once
// PLACEHOLDER until the test chooser is built in: Start opens this window
// under the chooser's name "pick_a_quiz". The real chooser replaces it by
// registering its own window under that name in place of the one call to
// register_placeholder_chooser in app/main.cpp.

#include "platform/app_context.h"

namespace tamsel::startup {

void register_placeholder_chooser(ui::app_context& context);

}  // namespace tamsel::startup
