/*
 * Produces the SQL script and the start-up options with which a test program for the receivable
 * queries is started: a form test hands Receivable_Rows() and Query_Program() together to
 * TestProgram::Start. The script is returned as one string of INSERT statements and assumes that
 * the tables exist. Receivable_Rows() is a fixed set built around rows that a wrong join or filter
 * would let through, while Many_Kinds_Rows() generates a table as wide as the caller asks. Both
 * write class C01 and student 0001 of campus A, so each is the whole content of a database, not an
 * addition to the other.
 */
#pragma once
// Server rows for the receivable query tests, campus "A", month 113/03 (202403), with rows of
// another campus and another month that must never show:
//
//   class C01 大班: 0001 王小明 (3,000 due, 3,000 paid; 學費 2,000 and 雜費 1,000)
//                  0002 李小華 (1,500 due, nothing paid; 學費 1,500)
//                  0004 林美   (800 due, 800 paid; 餐費 800)
//   class C02 小班: 0003 陳大同 (2,000 due, 500 paid; 學費 2,000)
//                  0004 林美   (700 due, nothing paid; a fee of kind 09, which has no KPC05 row)
//
// and a fee item of 0003 in C01, where 0003 has no summary row: it is dropped from the matrix.

#include "shared/data/program_context.h"
#include "tests/support/test_program.h"

#include <QString>
#include <QStringList>

namespace kp::test {

// Student 0004 has two summary rows in C01, 500 due with 800 paid and 300 due with NULL paid. The
// 800 due and 800 paid listed above therefore appear only when the rows are added up and NULL
// counts as nothing. Campus B repeats the keys C01, 0001 and 09, so a join that forgets BRANCH
// shows 別校班 or 別校生, or gives the unnamed kind 09 the name 別校費. The 202402 rows would raise 0001
// from 3,000 to 12,000 due if the month were not filtered. Keep KPM05 and KPT08 in step when
// changing an amount.
inline QString Receivable_Rows() {
    return QStringLiteral(
        "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI) VALUES ('A', 'C01', '大班');"
        "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI) VALUES ('A', 'C02', '小班');"
        "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI) VALUES ('B', 'C01', '別校班');"
        "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) VALUES ('A', '0001', '王小明');"
        "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) VALUES ('A', '0002', '李小華');"
        "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) VALUES ('A', '0003', '陳大同');"
        "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) VALUES ('A', '0004', '林美');"
        "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) VALUES ('B', '0001', '別校生');"
        "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '01', '學費');"
        "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '02', '雜費');"
        "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '03', '餐費');"
        "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('B', '09', '別校費');"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202403', 'C01', '0001', 3000, 3000);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202403', 'C01', '0002', 1500, 0);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202403', 'C01', '0004', 500, 800);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202403', 'C01', '0004', 300, NULL);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202403', 'C02', '0003', 2000, 500);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202403', 'C02', '0004', 700, 0);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
        "'202402', 'C01', '0001', 9000, 0);"
        "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('B', "
        "'202403', 'C01', '0001', 5, 0);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0001', '202403', '01', 2000);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0001', '202403', '02', 1000);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0002', '202403', '01', 1500);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0003', '202403', '03', 999);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0004', '202403', '03', 800);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C02', '0003', '202403', '01', 2000);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C02', '0004', '202403', '09', 700);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('A', "
        "'C01', '0001', '202402', '01', 9000);"
        "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES ('B', "
        "'C01', '0001', '202403', '09', 5);");
}

// One student (C01, 0001) with a fee item of each of the kinds K001 … K<count, three digits>, 100
// each.
inline QString Many_Kinds_Rows(int count) {
    // The summary row owes what the fee items below add up to: a count of 300 gives 30,000 due.
    // With a count of 0 the student stays, with 0 due and no kinds at all.
    QString sql =
        QStringLiteral(
            "INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI) VALUES ('A', 'C01', '大班');"
            "INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) VALUES ('A', '0001', '王小明');"
            "INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT) VALUES ('A', "
            "'202403', 'C01', '0001', %1, 0);")
            .arg(100 * count);
    for (int k = 1; k <= count; ++k) {
        // Padding to three digits makes text order equal number order, K002 before K010. That
        // holds up to 999; K1000 would sort before K101.
        const QString code = QStringLiteral("K%1").arg(k, 3, 10, QLatin1Char('0'));
        // A single arg() call fills all three places of %1, so the kind's code, its description
        // and the fee item cannot drift apart: for k = 7 they are K007, 費用K007 and K007.
        sql +=
            QStringLiteral(
                "INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) VALUES ('A', '%1', '費用%1');"
                "INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, ADJ_AMT) VALUES "
                "('A', 'C01', '0001', '202403', '%1', 100);")
                .arg(code);
    }
    return sql;
}

// Only the program id is set; the other options keep the defaults of TestProgram::Options.
inline TestProgram::Options Query_Program() {
    TestProgram::Options options;
    options.program_id = QStringLiteral("KP64480");
    return options;
}

}  // namespace kp::test
