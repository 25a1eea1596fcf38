// The help-document writer: RTF escapes, a document read back by our reader, and every
// installed help document read by LibreOffice Writer as our reader reads it.

#include "tests/support/help_text.h"
#include "tools/help-doc/rtf_document.h"

#include <QRegularExpression>
#include <QTest>

// Qt Test pairs each test with the _data() function of the same name, so the two must be renamed
// together.
class TestRtfDocument : public QObject {
    Q_OBJECT
private slots:
    void escapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("ascii") << QStringLiteral("KP63370 v1") << QByteArray("KP63370 v1");
        QTest::newRow("rtf specials") << QStringLiteral(R"(a\b{c})") << QByteArray(R"(a\\b\{c\})");
        QTest::newRow("cjk below 0x8000") << QStringLiteral("明") << QByteArray("\\u26126?");
        QTest::newRow("cjk above 0x7fff is negative")
            << QStringLiteral("費") << QByteArray("\\u-29509?");
        QTest::newRow("fullwidth colon") << QStringLiteral("：") << QByteArray("\\u-230?");
        QTest::newRow("outside the BMP as two units")
            << QString::fromUcs4(U"\U00020000") << QByteArray("\\u-10176?\\u-9216?");
        // The space after \tab ends the control word; without it the following b would be read as
        // part of the word.
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    }
    void escapes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, rtf);
        QCOMPARE(kp::help::Rtf_Escape(text), rtf);
    }

    void document_is_rtf_and_reads_back() {
        const QByteArray rtf = kp::help::Rtf_From_Source(QStringLiteral(
            "# 標題\n\n段落一\n- 項目\n| 名稱 | 說明 |\n| cmdQuery | 查詢 |\n結尾\n"));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.endsWith("}\n"));
        // Where char is signed, a byte from 0x80 up is negative and would pass the comparison
        // without this cast.
        for (const char c : rtf) QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QCOMPARE(rtf.count('{'), rtf.count('}'));
        // One \row ends each of the two table lines, the heading line included.
        QCOMPARE(rtf.count("\\row"), 2);
        const QString text = kp::test::Rtf_Text(rtf);
        for (const QString& piece :
             {QStringLiteral("標題"), QStringLiteral("段落一"), QStringLiteral("項目"),
              QStringLiteral("cmdQuery"), QStringLiteral("結尾")})
            QVERIFY2(text.contains(piece), qPrintable(piece));
        QVERIFY(text.indexOf(QStringLiteral("查詢")) < text.indexOf(QStringLiteral("結尾")));
    }

    // What the programs' tests read with our reader is what a word processor shows: every
    // line of our reading stands, in order, in LibreOffice Writer's text of the document.
    void installed_documents_open_in_a_word_processor_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("KP63370") << QStringLiteral(KP63370_HELP_DOC);
        QTest::newRow("KP64480") << QStringLiteral(KP64480_HELP_DOC);
    }
    void installed_documents_open_in_a_word_processor() {
        QFETCH(QString, path);
        const QString ours = kp::test::Help_Document_Text(path);
        QVERIFY2(!ours.isEmpty(), qPrintable(path));
        const std::optional<QString> writer = kp::test::Writer_Text(path);
        if (!writer) QSKIP("LibreOffice Writer is not installed or could not convert the file");
        // White space goes from both texts, since the two readings may break lines and separate
        // cells differently.
        const QString flat = QString(*writer).remove(QRegularExpression(QStringLiteral("\\s")));
        qsizetype at = 0;
        int lines = 0;
        for (QString line : ours.split(u'\n')) {
            line.remove(QRegularExpression(QStringLiteral("\\s")));
            if (line.isEmpty()) continue;
            ++lines;
            const qsizetype found = flat.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line));
            // The next search starts behind this match, which enforces the order and makes a
            // repeated line appear as often in Writer's text as in ours.
            at = found + line.size();
        }
        // Guards against a reading so short that the loop would prove little.
        QVERIFY(lines > 50);
    }
};

QTEST_MAIN(TestRtfDocument)
#include "test_rtf_document.moc"
