#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovin::testing {

// One environment variable set for as long as this lives, then put back as it was (unset when it
// was unset).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    QByteArray m_saved;
};

// A configuration folder of the test's own for as long as it lives: the main window reads its
// stored settings when it is created and writes them when it closes, never the user's.
class ConfigHome {
public:
    ConfigHome() : m_variable("XDG_CONFIG_HOME", m_dir.path().toUtf8()) { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironment m_variable;
};

} // namespace tovin::testing
