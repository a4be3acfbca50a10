/*
 * Translates service texts per request without touching the translator the process installs. Two
 * QTranslator instances, one per language, are loaded from resources the first time either is
 * asked for and kept for the life of the process. prefersChinese chooses the language from an
 * Accept-Language header. serviceText and translatedText look a source text up in that translator,
 * fall back to the source itself when it has no entry, and fill %n when a count is given.
 */
#include "service/http/service_text.h"

#include <QList>
#include <QTranslator>
#include <memory>

namespace qrm::service {

namespace {

// Loaded once and kept apart from the translator the process installs, so that both languages are at hand.
const QTranslator& translator(bool chinese) {
    // A file that fails to load still leaves an empty translator, never a null one, so lookups
    // below find nothing and fall back to the source text.
    static const auto load = [](const char* file) {
        auto loaded = std::make_unique<QTranslator>();
        if (!loaded->load(QString::fromLatin1(file)))
            qWarning("The translation %s is missing from the program; texts stay as written", file);
        return loaded;
    };
    // Function-local statics are initialised on the first call only, so both files load once,
    // together, whichever language is asked for first.
    static const std::unique_ptr<QTranslator> zh = load(":/i18n/qrm460_zh.qm");
    static const std::unique_ptr<QTranslator> en = load(":/i18n/qrm460_en.qm");
    return chinese ? *zh : *en;
}

} // namespace

bool prefersChinese(const QByteArray& acceptLanguage) {
    // "zh-CN,zh;q=0.9,en;q=0.8": the range with the highest q wins, the first one among equals.
    double bestQ = -1;
    bool chinese = false;
    for (const QByteArray& item : acceptLanguage.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray range = parts.first().trimmed().toLower();
        if (range.isEmpty())
            continue;
        double q = 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray param = parts[i].trimmed();
            if (param.startsWith("q=")) {
                bool ok = false;
                // An unparsable q counts as 0, the same as a range the client refuses.
                q = param.mid(2).toDouble(&ok);
                if (!ok)
                    q = 0;
            }
        }
        // Strict >, so a later range with an equal q never replaces an earlier one. With "en,zh"
        // both have q 1: en wins and the answer is English.
        if (q > bestQ) {
            bestQ = q;
            chinese = range == "zh" || range.startsWith("zh-");
        }
    }
    // bestQ > 0 rules out an empty header, where bestQ stays at -1, and a winner whose q is 0.
    return bestQ > 0 && chinese;
}

QString serviceText(const char* source, bool chinese) {
    // The source is the English text, so English is returned as UTF-8 without any lookup.
    return chinese ? translatedText("Service", source, true) : QString::fromUtf8(source);
}

QString translatedText(const char* context, const char* source, bool chinese, int n) {
    // QTranslator returns an empty string when it has no entry, and that empty result is what
    // selects the fallback.
    QString text = translator(chinese).translate(context, source, nullptr, n);
    if (text.isEmpty())
        text = QString::fromUtf8(source);
    // QTranslator::translate uses n only to pick the plural form; the %n in the result, or in the
    // untranslated source, is filled here.
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

} // namespace qrm::service
