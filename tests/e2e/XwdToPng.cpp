// xwd-to-png DUMP OUT.png [LEFT TOP WIDTH HEIGHT]: writes an X window dump, such as the screen
// that Xvfb keeps under -fbdir, or a part of it as a PNG file.
#include "XwdImage.h"

#include <QCoreApplication>
#include <QStringList>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 2 && arguments.size() != 6) {
        std::cerr << "usage: xwd-to-png DUMP OUT.png [LEFT TOP WIDTH HEIGHT]" << std::endl;
        return 2;
    }
    try {
        QImage image = ReadXwdImage(arguments[0]);
        if (arguments.size() == 6)
            image = image.copy(arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt(),
                               arguments[5].toInt());
        if (!image.save(arguments[1], "PNG")) {
            std::cerr << "xwd-to-png: cannot write " << arguments[1].toStdString() << std::endl;
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "xwd-to-png: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
