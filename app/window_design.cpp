/*
 * Loads the two main-window layouts from JSON compiled into the program's resources and answers
 * queries on them. of() parses each design once and keeps it for the whole run. fromJson turns the
 * text into a caption, a client size, control records and panels. applyLabelRecord styles a
 * caption from its record.
 */
#include "app/window_design.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QtGlobal>

// The designs are compiled into this static library; its resources must be registered by hand.
static void registerDesigns() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this helper sits outside
    // qrm.
    Q_INIT_RESOURCE(designs);
}

namespace qrm {

namespace {

int px(double twips) {
    return qRound(twips / WindowDesign::TwipsPerPixel);
}

// Either failure ends the process through qFatal, so a caller always gets a parsed design.
WindowDesign loadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The window design %s is missing from the program", qPrintable(path));
    Result<WindowDesign> design = WindowDesign::fromJson(file.readAll());
    if (!design)
        qFatal("The window design %s is damaged: %s", qPrintable(path), qPrintable(design.failure().message));
    return std::move(design).value();
}

} // namespace

const WindowDesign& WindowDesign::of(LayoutKind layout) {
    // Function-local statics are initialised once, on the first call and in the order written, so
    // the resources are registered before either design is read; both designs load on that first
    // call whatever layout is asked for.
    static const bool registered = (registerDesigns(), true);
    (void)registered;
    static const WindowDesign big = loadResource(QStringLiteral(":/designs/main_big.json"));
    static const WindowDesign small = loadResource(QStringLiteral(":/designs/main_small.json"));
    return layout == LayoutKind::Big ? big : small;
}

Result<WindowDesign> WindowDesign::fromJson(const QByteArray& json) {
    WindowDesign d;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    // Text that is not JSON and JSON that is not an object both fail here, with the parser's own
    // message.
    if (!doc.isObject())
        return Failure(Fault::BadData, {}, parse.errorString());
    const QJsonObject root = doc.object();
    d.caption_ = root.value(QLatin1String("Caption")).toString();
    d.clientTwips_ = QSize(root.value(QLatin1String("ClientWidth")).toInt(),
                           root.value(QLatin1String("ClientHeight")).toInt());
    // Missing keys fall back quietly to an empty caption, a padding of 5 and no panels. A member
    // that is not a string becomes an empty name. Only the exact Style "display" marks a read-out
    // window.
    d.panelPadding_ = root.value(QLatin1String("PanelPadding")).toInt(5);
    d.controls_ = root.value(QLatin1String("Controls")).toObject();
    for (const QJsonValue& v : root.value(QLatin1String("Panels")).toArray()) {
        const QJsonObject o = v.toObject();
        Panel p;
        p.name = o.value(QLatin1String("Name")).toString();
        for (const QJsonValue& m : o.value(QLatin1String("Members")).toArray())
            p.members << m.toString();
        p.alignWith = o.value(QLatin1String("AlignWith")).toString();
        p.alignColumnWith = o.value(QLatin1String("AlignColumnWith")).toString();
        p.display = o.value(QLatin1String("Style")).toString() == QLatin1String("display");
        d.panels_.push_back(p);
    }
    // A zero or negative client width or height, or an empty control set, rejects the design even
    // though its panels were already read.
    if (d.clientTwips_.isEmpty() || d.controls_.isEmpty())
        return Failure(Fault::BadData, {}, QStringLiteral("no client size or no controls"));
    return d;
}

QSize WindowDesign::clientSizePixels() const {
    return {px(clientTwips_.width()), px(clientTwips_.height())};
}

controls::DesignRecord WindowDesign::record(const QString& name) const {
    return controls_.value(name).toObject();
}

QStringList WindowDesign::captionNames() const {
    QStringList names;
    // QJsonObject keeps its keys sorted, so the names come back in alphabetical order rather than
    // the file's.
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        if (it.value().toObject().value(QLatin1String("Class")).toString() == QLatin1String("Label"))
            names << it.key();
    return names;
}

void applyLabelRecord(QLabel* label, const controls::DesignRecord& r) {
    using controls::recordBool;
    using controls::recordString;
    // The captions of the design that are words rather than the unit's own names; the others have no
    // translation and stay as they are.
    static constexpr const char* translatedCaptions[] = {
        QT_TRANSLATE_NOOP("Design", "开机"), QT_TRANSLATE_NOOP("Design", "最大"),
        QT_TRANSLATE_NOOP("Design", "最小"), QT_TRANSLATE_NOOP("Design", "模式"),
        QT_TRANSLATE_NOOP("Design", "未连接")};
    // The array exists only so lupdate finds these captions through QT_TRANSLATE_NOOP; Q_UNUSED
    // silences the warning that it is never read.
    Q_UNUSED(translatedCaptions);
    // A record without Caption leaves the label's text alone; one with it is looked up in the
    // Design context, and a caption with no translation comes back unchanged.
    if (r.contains(QLatin1String("Caption")))
        label->setText(QCoreApplication::translate(
            "Design", recordString(r, "Caption", label->text()).toUtf8().constData()));
    QFont font(recordString(r, "FontName", QStringLiteral("Arial")));
    font.setPointSizeF(r.value(QLatin1String("FontSize")).toDouble(9.0));
    font.setBold(recordBool(r, "FontBold", false));
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(recordString(r, "ForeColor", QStringLiteral("#e0e0e0"))));
    label->setPalette(pal);
    const QString align = recordString(r, "Alignment", QStringLiteral("left"));
    // Only "center" and "right" are recognised; any other value, including a misspelling, gives
    // left, and vertical centring is always added.
    const Qt::Alignment h = align == QLatin1String("center")  ? Qt::AlignHCenter
                            : align == QLatin1String("right") ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignVCenter);
}

} // namespace qrm
