#pragma once

#include <QString>
#include <stdexcept>

namespace kt::dataset {

// Raised for misuse of a dataset (unknown field, wrong state, key violation,
// bad value). The text is meant to be shown to the person who caused it.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Raised when a data or delta packet cannot be read: wrong magic, unknown
// version, truncation, a bad checksum or inconsistent contents.
class PacketError : public DataSetError {
public:
    using DataSetError::DataSetError;
};

} // namespace kt::dataset
