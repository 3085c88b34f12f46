#pragma once

#include <QString>

#include <stdexcept>

// A store that cannot be read or written. The message names the file and the reason and
// is meant for the players' eyes.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message)
        : std::runtime_error(message.toStdString())
        , Message(message) {}

    QString Message;
};
