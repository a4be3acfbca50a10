/*
 * Chooses the interface language from a --lang argument or the system locale. It then installs the
 * program's translator from resources and, for Chinese only, Qt's own translator. Each translator
 * is kept in a function-local static, so each call first removes the one installed before and
 * translators never stack. setUpLanguage chooses the language and installs it. It then chooses
 * again, so any argument error is worded in the language now in place. The chosen language is kept
 * in `current` for currentLanguage.
 */
#include "i18n/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace qrm::i18n {

namespace {

// Chinese until useLanguage is called.
Language current = Language::Chinese;

std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Qt's own texts (message box buttons, file dialogs) in the chosen language; English needs none, being
// what Qt is written in.
std::unique_ptr<QTranslator>& installedQt() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void useQtTranslation(Language language) {
    std::unique_ptr<QTranslator>& translator = installedQt();
    // Removing the old translator first means switching languages never leaves two installed.
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    // English only removes Qt's translator, because Qt's texts are already English.
    if (language != Language::Chinese)
        return;
    auto chosen = std::make_unique<QTranslator>();
    // A missing Qt translation warns and stops here. The program's own translator is still loaded
    // by useLanguage.
    if (!chosen->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Chinese translation (qtbase_zh_CN.qm, package qt6-translations-l10n) is missing; "
                 "Qt's own buttons and dialogs stay English");
        return;
    }
    QCoreApplication::installTranslator(chosen.get());
    translator = std::move(chosen);
}

} // namespace

// Only the first preferred language counts. An empty list, "C", "POSIX" or any "zh…" gives
// Chinese. For example, ["en-US", "zh-CN"] gives English.
Language languageOfLocale(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty())
        return Language::Chinese;
    const QString first = uiLanguages.first();
    if (first == QLatin1String("C") || first == QLatin1String("POSIX") ||
        first.startsWith(QLatin1String("zh"), Qt::CaseInsensitive))
        return Language::Chinese;
    return Language::English;
}

std::optional<Language> parseLanguage(const QString& word) {
    if (word == QLatin1String("zh"))
        return Language::Chinese;
    if (word == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

LanguageChoice chooseLanguage(const QStringList& arguments, const QStringList& uiLanguages) {
    LanguageChoice choice{languageOfLocale(uiLanguages), {}};
    // Index 0 is the program name. A later --lang overrides an earlier one. An invalid value sets
    // the error but keeps the language chosen so far, so "--lang en --lang xx" gives English with
    // an error.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        QString value;
        if (arg.startsWith(QLatin1String("--lang=")))
            value = arg.mid(7);
        else if (arg == QLatin1String("--lang"))
            value = arguments.value(++i);
        else
            continue;
        if (const std::optional<Language> given = parseLanguage(value))
            choice.language = *given;
        else
            choice.error =
                QCoreApplication::translate("Language", "--lang 只能是 zh（中文）或 en（英文），不能是“%1”")
                    .arg(value);
    }
    return choice;
}

bool useLanguage(Language language) {
    std::unique_ptr<QTranslator>& translator = installed();
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    // Recorded even if loading then fails, so currentLanguage reports the choice, not what was
    // loaded.
    current = language;
    useQtTranslation(language);
    auto chosen = std::make_unique<QTranslator>();
    // Both translations come from the program's resources.
    if (!chosen->load(language == Language::Chinese ? QStringLiteral(":/i18n/qrm460_zh.qm")
                                                    : QStringLiteral(":/i18n/qrm460_en.qm")))
        return false;
    QCoreApplication::installTranslator(chosen.get());
    translator = std::move(chosen);
    return true;
}

QString setUpLanguage(const QStringList& arguments) {
    const LanguageChoice choice = chooseLanguage(arguments, QLocale::system().uiLanguages());
    // On failure the texts stay in the language they are written in.
    if (!useLanguage(choice.language))
        qWarning("The translation is missing from the program; the texts stay as they are written");
    // The error is worded after the language is in place, so it reads in that language.
    return choice.error.isEmpty() ? QString()
                                  : chooseLanguage(arguments, QLocale::system().uiLanguages()).error;
}

Language currentLanguage() {
    // The language last passed to useLanguage, or Chinese if it was never called.
    return current;
}

} // namespace qrm::i18n
