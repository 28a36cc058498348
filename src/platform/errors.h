#pragma once

#include <QString>

#include <stdexcept>

// Failures carry the system's own fixed texts ("KZR-00004: Invalid file
// structure."); the command that started the work shows message() as it is.
class FscError : public std::runtime_error
{
public:
    explicit FscError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Raised by the report engine (model, templates, layout, static files).
class EngineError : public FscError
{
public:
    using FscError::FscError;
};

// The fixed texts that several subsystems raise.
namespace KzrText {
inline const QString InvalidFileStructure = QStringLiteral("KZR-00004: Invalid file structure.");
inline const QString InvalidEngineVersion =
    QStringLiteral("KZR-10001: Invalid report engine version: %1");
} // namespace KzrText
