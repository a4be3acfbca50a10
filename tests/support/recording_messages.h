#pragma once

#include "session/messages.h"

#include <QStringList>
#include <functional>

namespace qrm::test {

// Records every message instead of showing it, and answers questions as scripted.
class RecordingMessages final : public Messages {
public:
    struct Entry {
        QString kind; // "warning", "error" or "question"
        QString text;
    };
    void warning(const QString& text) override { record("warning", text); }
    void error(const QString& text) override { record("error", text); }
    bool question(const QString& text) override {
        record("question", text);
        return answer;
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& e : entries)
            out << e.text;
        return out;
    }

    std::vector<Entry> entries;
    bool answer = true;
    std::function<void(const Entry&)> onMessage; // runs while the "box" would be open

private:
    void record(const QString& kind, const QString& text) {
        entries.push_back({kind, text});
        if (onMessage)
            onMessage(entries.back());
    }
};

} // namespace qrm::test
