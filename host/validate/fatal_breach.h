// Breaches found inside a call from the plug-in (a trap entry of the service table called) cannot
// unwind through the plug-in's frames; they end the process through a handler instead.
#pragma once

#include <string>

namespace tarvex::validate {

// The handler must not return. The default one prints the message and aborts.
using FatalBreachHandler = void (*)(const char *message);
void setFatalBreachHandler(FatalBreachHandler handler);

[[noreturn]] void fatalBreach(const std::string &message);

} // namespace tarvex::validate
