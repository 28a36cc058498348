#pragma once

#include <QString>
#include <functional>

// Button sets, icons and answers of the program's message box. The values
// are fixed: callers pass and compare them as plain integers.
namespace PromptButtons {
constexpr int Ok = 0; // any value other than 1, 3 and 4 counts as Ok
constexpr int OkCancel = 1;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
} // namespace PromptButtons

namespace PromptIcon {
constexpr int None = 0;
constexpr int Error = 16;
constexpr int Question = 32;
constexpr int Warning = 48;
constexpr int Information = 64;
} // namespace PromptIcon

namespace PromptResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace PromptResult

struct PromptRequest
{
    QString Text;
    int Buttons = PromptButtons::Ok;
    int Icon = PromptIcon::None;
    QString HelpTopic;
    int CheckID = 0;
};

// The program's only message box. Headless (see ui/headless.h) it writes the
// text to standard error and answers with its default button at once;
// otherwise it shows a modal box and returns the button the user chose.
int ShowPrompt(const QString &Text, int Buttons, int Icon, const QString &HelpTopic = QString(),
               int CheckID = 0);

// An error box and a warning box: OK with the error or the warning icon.
void ShowErrorBox(const QString &Text);
void ShowWarningBox(const QString &Text);

// The answer of a box that nobody can click: its default button, which is
// OK for the OK and OK/Cancel sets and Yes for the two sets with Yes.
int DefaultPromptAnswer(int Buttons);

// The modal box itself, shown even without a display (tests drive it offscreen).
int ShowPromptDialog(const PromptRequest &request);

// Replaces what ShowPrompt does, for example to collect the prompts of a test
// run; an empty handler restores the normal behaviour. Returns the previous one.
using PromptHandler = std::function<int(const PromptRequest &)>;
PromptHandler SetPromptHandler(PromptHandler handler);

// Opens a help topic; installed by the help system. Without one the box offers no help.
using HelpTopicHandler = std::function<void(const QString &Topic)>;
HelpTopicHandler SetHelpTopicHandler(HelpTopicHandler handler);

// Opens a topic through the installed help handler, when there is one.
void ShowPromptHelp(const QString &Topic);

class ScopedPromptHandler
{
public:
    explicit ScopedPromptHandler(PromptHandler handler)
        : m_previous(SetPromptHandler(std::move(handler)))
    {
    }
    ~ScopedPromptHandler() { SetPromptHandler(std::move(m_previous)); }
    ScopedPromptHandler(const ScopedPromptHandler &) = delete;
    ScopedPromptHandler &operator=(const ScopedPromptHandler &) = delete;

private:
    PromptHandler m_previous;
};
