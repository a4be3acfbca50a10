/*
 * Checks the files the built-in web page is served from. Every path the page and its scripts refer
 * to must exist, be non-empty and have the right content type. Together the files must stay small,
 * reach nothing outside, and avoid inline script, inline style and runtime evaluation.
 */
#include "web/web_files.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using qrm::web::WebFile;
using qrm::web::webFiles;

namespace {

// Linear search by URL path; returns nullptr when no file has that path.
const WebFile* find(const QList<WebFile>& files, const QString& path) {
    for (const WebFile& f : files)
        if (f.urlPath == path)
            return &f;
    return nullptr;
}

} // namespace

TEST(WebFiles, EveryFileThePageLoadsIsServedWithItsType) {
    const QList<WebFile> files = webFiles();
    const WebFile* index = find(files, QStringLiteral("/index.html"));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->contentType, "text/html; charset=utf-8");

    // What the page names: href/src of the HTML, and every module a script imports.
    QSet<QString> wanted;
    // Captures only absolute paths in double-quoted href or src attributes, such as /app.js.
    static const QRegularExpression htmlRef(QStringLiteral(R"((?:href|src)="(/[^"]+)\")"));
    for (const auto& m : htmlRef.globalMatch(QString::fromUtf8(index->body)))
        wanted.insert(m.captured(1));
    // Only relative imports written as from './name' with single quotes are collected, each mapped
    // to /name.
    static const QRegularExpression importRef(QStringLiteral(R"(from '\./([^']+)')"));
    for (const WebFile& f : files) {
        if (!f.urlPath.endsWith(QLatin1String(".js")))
            continue;
        for (const auto& m : importRef.globalMatch(QString::fromUtf8(f.body)))
            wanted.insert(QLatin1Char('/') + m.captured(1));
    }
    // These two checks make sure the patterns matched at all, so an empty set cannot pass the loop
    // below.
    ASSERT_TRUE(wanted.contains(QStringLiteral("/app.js")));
    ASSERT_TRUE(wanted.contains(QStringLiteral("/app.css")));

    for (const QString& path : wanted) {
        const WebFile* f = find(files, path);
        ASSERT_NE(f, nullptr) << path.toStdString() << " is named by the page but not compiled in";
        EXPECT_FALSE(f->body.isEmpty()) << path.toStdString();
        if (path.endsWith(QLatin1String(".js"))) {
            EXPECT_EQ(f->contentType, "text/javascript; charset=utf-8") << path.toStdString();
        } else if (path.endsWith(QLatin1String(".css"))) {
            EXPECT_EQ(f->contentType, "text/css; charset=utf-8") << path.toStdString();
        }
    }
}

TEST(WebFiles, PageStaysSmallAndNeedsNothingAStrictPolicyForbids) {
    qsizetype total = 0;
    const QList<WebFile> files = webFiles();
    for (const WebFile& f : files) {
        total += f.body.size();
        const QString text = QString::fromUtf8(f.body);
        // Nothing from elsewhere: the venue's network may have no way out.
        EXPECT_FALSE(text.contains(QLatin1String("http://")) || text.contains(QLatin1String("https://")))
            << f.urlPath.toStdString();
        if (f.urlPath.endsWith(QLatin1String(".html"))) {
            // Matches a script tag that has no src attribute, that is, an inline script.
            static const QRegularExpression inlineScript(QStringLiteral(R"(<script(?![^>]*\bsrc=)[^>]*>)"));
            // Matches style elements, style attributes and inline on… event handlers.
            static const QRegularExpression inlineStyle(QStringLiteral(R"(<style\b|\sstyle=|\son[a-z]+=)"));
            EXPECT_FALSE(inlineScript.match(text).hasMatch()) << f.urlPath.toStdString();
            EXPECT_FALSE(inlineStyle.match(text).hasMatch()) << f.urlPath.toStdString();
        }
        if (f.urlPath.endsWith(QLatin1String(".js"))) {
            static const QRegularExpression evaluates(
                QStringLiteral(R"(\beval\(|new Function\(|\.style\.|innerHTML)"));
            EXPECT_FALSE(evaluates.match(text).hasMatch()) << f.urlPath.toStdString();
        }
    }
    // 150 KiB, or 153,600 bytes, across all bodies together.
    EXPECT_LE(total, 150 * 1024);
}
