-- The tables and columns of the suite's server database that the fee module reads, with the
-- indexes its queries need. Written once for SQLite, PostgreSQL and SQL Server alike: plain
-- CREATE TABLE and CREATE INDEX, VARCHAR texts, INTEGER amounts, no dialect extensions.
-- Codes, months (Western YYYYMM) and dates (YYYYMMDD) are texts.

-- Users, their permission groups, and the programs each group may run.
CREATE TABLE PMC01 (
    USER_ID     VARCHAR(20) NOT NULL,
    USER_NAME   VARCHAR(40),
    PRIMARY KEY (USER_ID)
);

CREATE TABLE PMT03 (
    USER_ID     VARCHAR(20) NOT NULL,
    GROUP_ID    VARCHAR(20) NOT NULL,
    PRIMARY KEY (USER_ID, GROUP_ID)
);

CREATE TABLE PMT01 (
    GROUP_ID    VARCHAR(20) NOT NULL,
    PROG_ID     VARCHAR(20) NOT NULL,
    PRIMARY KEY (GROUP_ID, PROG_ID)
);
CREATE INDEX PMT01_PROG ON PMT01 (PROG_ID, GROUP_ID);

-- Probe tables: only their row count is read (ZTM00 direct, FNC01 remote).
CREATE TABLE ZTM00 (
    SYS_ID      VARCHAR(20) NOT NULL,
    SYS_NAME    VARCHAR(60),
    PRIMARY KEY (SYS_ID)
);

CREATE TABLE FNC01 (
    FUNC_ID     VARCHAR(20) NOT NULL,
    FUNC_NAME   VARCHAR(60),
    PRIMARY KEY (FUNC_ID)
);

-- Students of a campus. STATUS_CODE '1' on the roll, '2' off it.
CREATE TABLE KPM01 (
    BRANCH          VARCHAR(10) NOT NULL,
    STUD_NO         VARCHAR(20) NOT NULL,
    NAME_CHI        VARCHAR(40),
    NAME_ENG        VARCHAR(60),
    CONT_TEL_H_1    VARCHAR(20),
    STATUS_CODE     VARCHAR(1),
    PRIMARY KEY (BRANCH, STUD_NO)
);
CREATE INDEX KPM01_STATUS ON KPM01 (STATUS_CODE, STUD_NO);

-- Classes. Fee items name their class by CLASS_KEY (in their CLASS_NO column); CLASS_NO here
-- is the class's number within its year. STATUS_CODE '1' current, '2' closed.
CREATE TABLE KPM02 (
    BRANCH          VARCHAR(10) NOT NULL,
    CLASS_KEY       VARCHAR(20) NOT NULL,
    CLASS_NO        VARCHAR(10),
    CLASS_YEAR      VARCHAR(4),
    CLASS_NAME_CHI  VARCHAR(40),
    CLASS_TYPE      VARCHAR(1),
    STATUS_CODE     VARCHAR(1),
    PRIMARY KEY (BRANCH, CLASS_KEY)
);
CREATE INDEX KPM02_TYPE ON KPM02 (CLASS_TYPE, STATUS_CODE, BRANCH, CLASS_KEY);

-- Fee kinds of a campus. "Z2" has a fixed meaning for the notices.
CREATE TABLE KPC05 (
    BRANCH          VARCHAR(10) NOT NULL,
    FEE_KIND        VARCHAR(10) NOT NULL,
    FEE_KIND_DESC   VARCHAR(40),
    PRIMARY KEY (BRANCH, FEE_KIND)
);

-- Notice messages: one row per line of a message, in DATA_SEQ order.
CREATE TABLE KPC09 (
    FEE_REMK_CODE   VARCHAR(10) NOT NULL,
    FEE_REMK_NAME   VARCHAR(40),
    DATA_SEQ        INTEGER NOT NULL,
    FEE_REMK_DESC   VARCHAR(40),
    PRIMARY KEY (FEE_REMK_CODE, DATA_SEQ)
);

-- Fee items due. FEE_WAY '1' per semester, '2' per month, '3' per period; ADJ_AMT the amount
-- due; REMK2 a remark printed beside the item on envelope 2.
CREATE TABLE KPT08 (
    BRANCH      VARCHAR(10) NOT NULL,
    CLASS_NO    VARCHAR(20) NOT NULL,
    STUD_NO     VARCHAR(20) NOT NULL,
    FEE_YM      VARCHAR(6) NOT NULL,
    FEE_KIND    VARCHAR(10) NOT NULL,
    FEE_WAY     VARCHAR(1),
    ADJ_AMT     INTEGER,
    REMK2       VARCHAR(40),
    PRIMARY KEY (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND)
);
-- A student's items of a month in class and kind order, as the notices read them; without the
-- order columns SQLite prefers KPT08_MONTH and reads the whole month of the campus each time.
CREATE INDEX KPT08_STUDENT ON KPT08 (BRANCH, STUD_NO, FEE_YM, CLASS_NO, FEE_KIND);
CREATE INDEX KPT08_MONTH ON KPT08 (BRANCH, FEE_YM, CLASS_NO, STUD_NO);

-- Payments received, one row per payment.
CREATE TABLE KPT09 (
    BRANCH      VARCHAR(10) NOT NULL,
    STUD_NO     VARCHAR(20) NOT NULL,
    CLASS_NO    VARCHAR(20) NOT NULL,
    FEE_WAY     VARCHAR(1),
    FEE_YM      VARCHAR(6) NOT NULL,
    PAY_AMT     INTEGER,
    PAY_DATE    VARCHAR(8)
);
CREATE INDEX KPT09_STUDENT ON KPT09 (BRANCH, STUD_NO, FEE_YM, PAY_DATE);

-- Monthly fee summary per student and class: receivable and received.
CREATE TABLE KPM05 (
    BRANCH      VARCHAR(10) NOT NULL,
    FEE_YM      VARCHAR(6) NOT NULL,
    CLASS_NO    VARCHAR(20) NOT NULL,
    STUD_NO     VARCHAR(20) NOT NULL,
    COLL_AMT    INTEGER,
    PAY_AMT     INTEGER
);
CREATE INDEX KPM05_MONTH ON KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO);

-- Advance payments; the first six characters of PREPAY_DATE (YYYYMMDD) are the fee month.
CREATE TABLE KPM06 (
    BRANCH      VARCHAR(10) NOT NULL,
    CLASS_NO    VARCHAR(20) NOT NULL,
    STUD_NO     VARCHAR(20) NOT NULL,
    PREPAY_AMT  INTEGER,
    PREPAY_DATE VARCHAR(8)
);
CREATE INDEX KPM06_STUDENT ON KPM06 (BRANCH, STUD_NO, CLASS_NO);
