#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Version rules of templates: where a template's version text comes from,
// how the binary forms number it, and what an aborted load reports.
namespace TemplateVersion {

using Numbers = std::array<int32_t, 4>; // major, mini, micro, nano

// "ReportVersion" of the "Report Template" settings section at the top of
// older text templates; empty when there is none. Two characters "xy" read
// as "1.x.y".
QString FromHeader(const QString &text);

// The value of the first EngineVersion assignment in a text template (any
// case), trimmed and without enclosing single quotes; empty when the "=" or
// the line break after the value is missing.
QString FromText(const QString &text);

// The version text of a binary template's version number; raises
// "KZR-00004: Invalid file structure." for 8 or more digits or above 99999.
QString FromNumber(int32_t number);

// The number a binary template stores for the given version.
int32_t ToNumber(const Numbers &version);

Numbers Parse(const QString &version);

// True when the version is one the binary component-stream form carries
// (above 1.4); older ones use the fixed layout.
bool UsesComponentStream(const Numbers &version);

// The message of a load that the host aborted, or empty when the version
// gives none.
QString AbortMessage(const Numbers &version, const QString &versionText);

} // namespace TemplateVersion
