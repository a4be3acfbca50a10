#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qrm::i18n {

// The panel's texts are written in Chinese, the shell tool's and the simulator's in English; each language
// has a translation that covers the texts written in the other.
enum class Language { Chinese, English };

// The language of a locale's preferred UI languages (QLocale::uiLanguages()): Chinese for zh* and for the
// plain C/POSIX locales, which carry no language, English for every other language.
Language languageOfLocale(const QStringList& uiLanguages);

// "zh" or "en", as given to --lang.
std::optional<Language> parseLanguage(const QString& word);

struct LanguageChoice {
    Language language = Language::Chinese;
    QString error; // a bad --lang value, in the chosen language; empty when the arguments were fine
};

// --lang zh|en (or --lang=…) among the arguments wins over the system locale.
LanguageChoice chooseLanguage(const QStringList& arguments, const QStringList& uiLanguages);

// Installs the language's translation into the application; false when it is missing.
// Later calls replace the earlier choice.
bool useLanguage(Language language);

// chooseLanguage() with the system locale, then useLanguage(); returns the error of a bad --lang value.
QString setUpLanguage(const QStringList& arguments);

Language currentLanguage();

} // namespace qrm::i18n
