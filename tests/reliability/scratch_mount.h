#pragma once

// A small tmpfs of our own, for a disk that fills up or turns read-only under the panel. Needs the right to
// mount (root in a container usually has it); tests skip when it is missing.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace qrm::test {

class ScratchMount {
public:
    explicit ScratchMount(int kilobytes) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        mounted_ = mount("tmpfs", path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~ScratchMount() {
        if (mounted_)
            umount2(path().toLocal8Bit().constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    bool makeReadOnly() {
        return mount(nullptr, path().toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace qrm::test
