#pragma once

#include <QString>
#include <optional>

// Folder and file names written in templates: "\" and "/" both separate,
// "..\" climbs from the template's folder, "<CURRENT_DIR>" and
// "<TEMPLATE_DIR>" stand for the current and the template's folder.
// A name that matches nothing comes back as it was given.
QString ResolveFolderPath(const QString &name, const QString &templateFileName);
QString ResolveFilePath(const QString &name, const QString &templateFileName);

// The existing path of that name: exactly, or else with each component
// matched without case (templates written on Windows ignore case).
std::optional<QString> FindExistingPath(const QString &path, bool wantFolder);

// "\" turned into "/", as the file system here separates names.
QString NativeSeparators(const QString &name);
