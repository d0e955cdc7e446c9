// xwd-to-png DUMP OUT.png [LEFT TOP WIDTH HEIGHT]: writes an X window dump, such as the screen
// that Xvfb keeps under -fbdir, or a part of it as a PNG file.
#include "XwdImage.h"

#include <QCoreApplication>
#include <QStringList>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication Application(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments().mid(1);
    if (Arguments.size() != 2 && Arguments.size() != 6) {
        std::cerr << "usage: xwd-to-png DUMP OUT.png [LEFT TOP WIDTH HEIGHT]" << std::endl;
        return 2;
    }
    try {
        QImage Image = ReadXwdImage(Arguments[0]);
        if (Arguments.size() == 6)
            Image = Image.copy(Arguments[2].toInt(), Arguments[3].toInt(), Arguments[4].toInt(),
                               Arguments[5].toInt());
        if (!Image.save(Arguments[1], "PNG")) {
            std::cerr << "xwd-to-png: cannot write " << Arguments[1].toStdString() << std::endl;
            return 1;
        }
    } catch (const std::exception& Error) {
        std::cerr << "xwd-to-png: " << Error.what() << std::endl;
        return 1;
    }
    return 0;
}
