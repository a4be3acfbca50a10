#pragma once

// The service answers each request in the language it asks for (Accept-Language), whatever language the
// process itself runs in, so it translates per request from the same translations as the panel and the tool.

#include <QByteArray>
#include <QString>

namespace qrm::service {

// True when the highest-ranked language of an Accept-Language header is Chinese (zh*).
bool prefersChinese(const QByteArray& acceptLanguage);

// A text of the context "Service" (English source, marked with QT_TRANSLATE_NOOP("Service", …)) in English
// or Chinese.
QString serviceText(const char* source, bool chinese);

// Any text of the translations (the panel's Chinese ones too) in the language asked for; `n` replaces %n.
QString translatedText(const char* context, const char* source, bool chinese, int n = -1);

} // namespace qrm::service
