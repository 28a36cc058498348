// The window gives the connection step every prompt it may need; a missing
// one turns a question to the user into an error box.
#include "shell/connection_step.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowConnectionPrompts, EveryPromptOfTheConnectionStepIsGiven)
{
    const ConnectionHooks hooks = WindowConnectionHooks(nullptr);
    const struct
    {
        const char *prompt;
        bool given;
    } cases[] = {
        {"login", bool(hooks.LoginPrompt)},
        {"connection string", bool(hooks.ConnectionStringPrompt)},
        {"data source chooser", bool(hooks.DataSourceChooser)},
        {"query parameter", bool(hooks.Query.AskParameter)},
        {"query macro", bool(hooks.Query.AskMacro)},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.given) << c.prompt;
}

} // namespace
