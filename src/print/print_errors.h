#pragma once

#include "platform/errors.h"

// Raised by printing: the print system's own text, or the program's fixed message.
class PrintError : public FscError
{
public:
    using FscError::FscError;
};

// The user refused a printing step (Cancel in the printer choice): the
// command ends without a message.
struct PrintCancelled
{
};
