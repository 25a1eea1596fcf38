// Build step: writes the clerk's help document (RTF) from its plain-text source.
// Usage: make_help_doc SOURCE.txt OUTPUT.doc

#include "rtf_document.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_help_doc SOURCE.txt OUTPUT.doc\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_help_doc: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray rtf = kp::help::Rtf_From_Source(QString::fromUtf8(in.readAll()));
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size() || !out.commit()) {
        std::fprintf(stderr, "make_help_doc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
