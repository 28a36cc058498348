/*
 * Answers the two GNU-style options before anything else starts. RunGnuOption scans the arguments
 * after the program name; the first "--help" or "--version" it meets prints the usage or version
 * text to standard output and yields exit code 0. Otherwise it yields nothing, and the caller goes
 * on with thumbnails, the window or the headless run. UsageText and VersionText only build the
 * texts and can be used on their own.
 */
#include "shell/gnu_options.h"

#include "shell/startup.h"

#include <cstdio>

namespace {

// Matched by exact, case-sensitive equality, unlike the slash switches: "--HELP" or "--help=x" is
// not one of these options.
const QLatin1String HelpOption("--help");
const QLatin1String VersionOption("--version");

// The text goes out in the local 8-bit encoding, the same one the arguments are read in. The flush
// puts it out before the exit code is returned.
void Print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

QString UsageText()
{
    // The switch list is fixed text, not built from CommandLineSwitchNames. A switch added to the
    // table in command_line.cpp shows up here only when a line is written for it.
    return QStringLiteral(
        "Usage: fscview [SWITCH]... [FILE]\n"
        "  or:  fscview --thumbnail SIZE FILE PNG\n"
        "Show, print or export a report template (.dtt) or a static report (.stt).\n"
        "Without a display, or with QT_QPA_PLATFORM=offscreen, it runs headless.\n"
        "Switches start with \"-\" or \"/\" and are not case-sensitive; a FILE may be\n"
        "given in several pieces, which are joined with blanks.\n"
        "\n"
        "Database login:\n"
        "  /username=NAME             user name for the template's database\n"
        "  /password=TEXT             password for the template's database\n"
        "  /changedb=NAME             use database NAME instead of the template's\n"
        "  /queryparam_NAME=VALUE     value of query parameter NAME\n"
        "  /querymacro_NAME=VALUE     text of query macro NAME\n"
        "  /staticpassword=TEXT       password of a protected static report\n"
        "\n"
        "Export:\n"
        "  /exporttofile=FILE         export to FILE (kind from /exportformat= or the\n"
        "                             file's extension: .txt .htm .xls .stt .bmp .jpg .emf)\n"
        "  /exportformat=KIND         TXT, HTML, XLS, STT, BMP, JPG or EMF (upper case)\n"
        "  /exportencoding=NAME       character encoding of text and HTML exports\n"
        "  /exportpagestart=N         first page to export\n"
        "  /exportpageend=N           last page to export\n"
        "  /exporthorzcelldiff=N      spreadsheet column tolerance in pixels (12)\n"
        "  /exportvertcelldiff=N      spreadsheet row tolerance in pixels (8)\n"
        "  /exporttextseparator=C     column separator of text exports, or #CODE\n"
        "  /lineterminator=unix       end lines with LF instead of CR LF\n"
        "  /exportgrayscale           pictures in shades of grey\n"
        "  /exportemail               send the exported file by e-mail\n"
        "  /exportseparatefiles       accepted; no export kind acts on it\n"
        "  /exportseparatepages       keep page headers and footers of every page\n"
        "\n"
        "Printing:\n"
        "  /print                     print the report\n"
        "  /printername=NAME          printer to use\n"
        "  /printtofile=FILE          print to the printer's file port\n"
        "  /printersetup              show the printer set-up dialog first\n"
        "  /printfolder               print a listing of the folder FILE names\n"
        "  /papersize=NAME            paper by the printer's own name\n"
        "  /papersource=NAME          paper source by the printer's own name\n"
        "  /pages=LIST                pages to print, such as 1,3-5\n"
        "  /copies=N                  number of copies\n"
        "  /collate                   collate copies\n"
        "  /duplexmode=MODE           simplex, horz (horizontal) or vert (vertical)\n"
        "  /stretchprint              print each page stretched from a picture\n"
        "\n"
        "Window:\n"
        "  /closewhendone             end the program after printing or export\n"
        "  /minimize                  start minimized\n"
        "  /disableopening            disable the Open button\n"
        "  /disableexporting          disable the Export button\n"
        "  /disableediting            disable the Edit button\n"
        "  /p, /preview               accepted; showing the report is the default\n"
        "\n"
        "  --thumbnail SIZE FILE PNG  write page 1 of FILE as a PNG picture that fits\n"
        "                             SIZE x SIZE pixels, for file managers\n"
        "  --help                     show this help and exit\n"
        "  --version                  show the version and exit\n"
        "\n"
        "Exit status: 0 when the run succeeded or nothing unattended was asked for,\n"
        "1 when an unattended run failed (a bad switch, a missing or unreadable file,\n"
        "a failed print or export).\n"
        "\n"
        "Example: fscview report.dtt -exporttofile=report.txt -closewhendone\n"
        "See fscview(1) for the environment variables and files.\n");
}

QString VersionText()
{
    // QStringLiteral needs FSC_PROGRAM_VERSION to expand to a string literal. The result reads
    // "fscview (", the application title, ") ", the version and a newline.
    return QStringLiteral("fscview (%1) %2\n")
        .arg(ApplicationTitle, QStringLiteral(FSC_PROGRAM_VERSION));
}

std::optional<int> RunGnuOption(const QStringList &arguments)
{
    // Index 0 is the program name. The options count anywhere after it, even among switches or
    // file pieces, and the earlier one wins: "--version --help" prints only the version.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == HelpOption) {
            Print(UsageText());
            return 0;
        }
        if (arguments[i] == VersionOption) {
            Print(VersionText());
            return 0;
        }
    }
    // Neither option was given, so the run is left to the usual start-up.
    return std::nullopt;
}
