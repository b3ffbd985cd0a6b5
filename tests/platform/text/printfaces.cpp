// Prints a line in each drawing face to a PDF, as a program prints its first page: the faces
// tests run it so the faces are registered afresh, from the cache folder they give it
// (XDG_CACHE_HOME). With a folder named, that folder is removed after the faces are
// registered and before anything is drawn.
// Usage: printfaces <out.pdf> [<folder>]

#include "platform/text/drawingfonts.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3)
        return 2;
    struct Face
    {
        QString name, family;
        bool bold;
    };
    QList<Face> faces;
    for (const bool bold : { false, true })
        for (const QString &name : { QStringLiteral("宋体"), QStringLiteral("黑体") })
            faces.append({ name, platform::drawingFamily(name, bold), bold });
    if (args.size() == 3 && !QDir(args.at(2)).removeRecursively())
        return 3;

    QPdfWriter pdf(args.at(1));
    QPainter painter(&pdf);
    int y = 300;
    for (const Face &face : faces) {
        QFont font(face.family);
        font.setBold(face.bold);
        font.setPixelSize(100);
        painter.setFont(font);
        painter.drawText(100, y, face.name + QStringLiteral(" 金额 页 B0001"));
        y += 200;
    }
    return painter.end() ? 0 : 1;
}
