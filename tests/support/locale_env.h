#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace qrm::test {

// This process's environment with only LANG naming the locale: LC_ALL, LC_MESSAGES and LANGUAGE of the
// caller would win over it.
inline QProcessEnvironment withLocale(const QString& lang,
                                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    for (const QString& name :
         {QStringLiteral("LC_ALL"), QStringLiteral("LC_MESSAGES"), QStringLiteral("LANGUAGE")})
        env.remove(name);
    env.insert(QStringLiteral("LANG"), lang);
    return env;
}

// The shell tool and the simulator speak the locale's language; tests that read what they print, and do
// not test the language itself, run them in English whatever the machine's locale.
inline QProcessEnvironment inEnglish(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    return withLocale(QStringLiteral("en_US.UTF-8"), std::move(env));
}

} // namespace qrm::test
