#pragma once
// A stand-in for the test chooser: an empty window under the chooser's name
// "pick_a_quiz", so that the welcome window's tests need no bank reload.

#include "platform/app_context.h"

namespace tamsel::startup {

void register_placeholder_chooser(ui::app_context& context);

}  // namespace tamsel::startup
