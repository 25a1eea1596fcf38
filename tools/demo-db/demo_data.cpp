/*
 * Creates the server schema and fills it with invented but reproducible rows, all in one
 * transaction. The schema script is split so that tables come first, then the rows, then the
 * indexes. DemoWriter writes the fixed rows, then goes campus by campus, student by student and
 * month by month, handing rows to one RowBatch per table and flushing them at the end. Each campus
 * has one random generator that is passed down by reference, so the order and number of draws
 * decide the data: an added, removed or moved draw changes what follows it in that campus.
 */
#include "demo_data.h"

#include "row_batch.h"
#include "shared/data/schema/server_schema.h"

#include <QSqlError>

#include <array>
#include <map>
#include <vector>

namespace kp::demo {
namespace {

// SplitMix64: the same numbers on every compiler and library, unlike std's distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // Unsigned arithmetic wraps at 64 bits by definition, so the overflow in these steps gives
        // the same result everywhere.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1 and uses one draw. n must be positive: zero would divide by zero. The
    // remainder is taken before the cast, so the result cannot turn negative.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // Percent(10) is true for the draws 0 to 9 out of 0 to 99, so 0 is never true and 100 always
    // is.
    bool Percent(int p) { return Below(100) < p; }
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        // Returns a reference into the caller's array, so nothing is copied and the array must
        // outlive its use.
        return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
    }

private:
    std::uint64_t state_;
};

// The branch code starts the class keys and student numbers, and its first character goes into the
// campus seed, so two campuses must not share it.
struct Campus {
    const char* branch;
    const char* area_code;
};
constexpr std::array<Campus, 3> kCampuses = {{{"A", "02"}, {"B", "03"}, {"C", "04"}}};

struct FeeKind {
    const char* kind;
    const char* description;
};
// "10" (校外教學) is charged but has no KPC05 row, as happens when a kind is retired.
constexpr std::array<FeeKind, 10> kFeeKinds = {{{"01", "註冊費"},
                                                {"02", "月費"},
                                                {"03", "餐點費"},
                                                {"04", "交通費"},
                                                {"05", "才藝費"},
                                                {"06", "材料費"},
                                                {"07", "保險費"},
                                                {"08", "課後輔導費"},
                                                {"Z1", "手足優惠"},
                                                {"Z2", "代收代辦費"}}};

struct ClassSpec {
    const char* no;
    const char* name;
    int monthly_fee;  // 0 for talent classes
};
// Students are spread with Below(7) and the closed classes are taken from positions 0, 2 and 4, so
// a change in length or order here must be carried over to Write_Campus.
constexpr std::array<ClassSpec, 7> kRegularClasses = {{{"01", "大象班", 6500},
                                                       {"02", "長頸鹿班", 6500},
                                                       {"03", "無尾熊班", 6800},
                                                       {"04", "企鵝班", 6800},
                                                       {"05", "小兔班", 7000},
                                                       {"06", "小熊班", 7000},
                                                       {"07", "幼幼班", 7800}}};
// The amount of a talent class becomes talent_fee and is charged in each month as kind "05".
constexpr std::array<ClassSpec, 3> kTalentClasses = {
    {{"11", "英語才藝班", 1800}, {"12", "美術才藝班", 1600}, {"13", "舞蹈才藝班", 2000}}};

constexpr std::array<const char*, 30> kSurnames = {
    "陳", "林", "黃", "張", "李", "王", "吳", "劉", "蔡", "楊", "許", "鄭", "謝", "郭", "洪",
    "曾", "邱", "廖", "賴", "周", "徐", "蘇", "葉", "莊", "呂", "江", "何", "蕭", "羅", "高"};
// Runs parallel to kSurnames: one index picks both spellings, so the two lists must keep the same
// order and length. "Hsu" stands twice because both 許 (index 10) and 徐 (index 20) are spelled that
// way.
constexpr std::array<const char*, 30> kSurnamesLatin = {
    "Chen", "Lin",   "Huang", "Chang",  "Lee",  "Wang",   "Wu",   "Liu",   "Tsai", "Yang",
    "Hsu",  "Cheng", "Hsieh", "Kuo",    "Hung", "Tseng",  "Chiu", "Liao",  "Lai",  "Chou",
    "Hsu",  "Su",    "Yeh",   "Chuang", "Lu",   "Chiang", "Ho",   "Hsiao", "Lo",   "Kao"};
constexpr std::array<const char*, 30> kGivenChars = {
    "子", "宇", "家", "俊", "承", "恩", "品", "妤", "芯", "睿", "宥", "辰", "彥", "安", "心",
    "柏", "語", "欣", "晴", "翔", "宸", "琪", "萱", "詠", "庭", "瑜", "哲", "凱", "涵", "蓁"};
constexpr std::array<const char*, 20> kEnglishNames = {
    "Amy", "Ethan", "Chloe", "Ryan", "Emma", "Lucas", "Mia",  "Leo", "Zoe",  "Owen",
    "Ivy", "Jason", "Grace", "Eric", "Lily", "Kevin", "Anna", "Max", "Ella", "Tony"};
// Pinyin syllable breaks, written with an apostrophe.
constexpr std::array<const char*, 3> kApostropheNames = {"Jia'en", "Xin'ai", "Yu'an"};

struct Remark {
    int amount;
    const char* text;
};
constexpr std::array<Remark, 4> kCollected = {
    {{300, "畢業紀念冊"}, {450, "戶外教學"}, {600, "制服"}, {1200, "才藝成果展"}}};

// One fee item before it is written. The amount can be zero or negative, as with a discount or
// refund, and a missing remark is stored as Null rather than as empty text.
struct Item {
    QString class_key;
    const char* kind;
    const char* way;  // "1" per semester, "2" per month, "3" per period
    int amount;
    std::optional<QString> remark;
};

// Drawn once per student and month and applied to all groups of that month, so one student does
// not pay one group and ignore another by chance.
enum class Outcome { Unpaid, Paid, Instalments, Partly, Overpaid };

// The choices that hold for a student through all months. They are drawn before any row of the
// student is written, and Month_Items only reads them.
struct Student {
    QString stud_no;
    QString regular_class;  // CLASS_KEY
    int monthly_fee = 0;
    QString talent_class;  // empty when none
    int talent_fee = 0;
    bool on_roll = true;
    bool bus = false, single_trip = false, after_school = false, sibling = false;
    int prepay_month = -1;  // index into the months, -1 for none
    int prepay_amount = 0;
};

QString Month_Text(const QDate& month) { return month.toString(QStringLiteral("yyyyMM")); }
// The day is padded to two digits, so March 2025 and 5 give "20250305". It is not checked against
// the length of the month; the callers stay within 1 to 28, which suits February too.
QString Date_Text(const QDate& month, int day) {
    return Month_Text(month) + QString::asprintf("%02d", day);
}
// Integer division drops the rest: 3066 becomes 3000, and anything from 0 to 99 becomes 0.
int Down_To_Hundreds(int amount) { return amount / 100 * 100; }

// Holds one batch per table. Values are passed to Add by position, so each Add call must follow
// the column order given in the constructor.
class DemoWriter {
public:
    DemoWriter(QSqlDatabase& db, const DemoOptions& options)
        : options_(options),
          pmc01_(db, "PMC01", {"USER_ID", "USER_NAME"}),
          pmt03_(db, "PMT03", {"USER_ID", "GROUP_ID"}),
          pmt01_(db, "PMT01", {"GROUP_ID", "PROG_ID"}),
          ztm00_(db, "ZTM00", {"SYS_ID", "SYS_NAME"}),
          fnc01_(db, "FNC01", {"FUNC_ID", "FUNC_NAME"}),
          kpc09_(db, "KPC09", {"FEE_REMK_CODE", "FEE_REMK_NAME", "DATA_SEQ", "FEE_REMK_DESC"}),
          kpc05_(db, "KPC05", {"BRANCH", "FEE_KIND", "FEE_KIND_DESC"}),
          kpm02_(db, "KPM02",
                 {"BRANCH", "CLASS_KEY", "CLASS_NO", "CLASS_YEAR", "CLASS_NAME_CHI", "CLASS_TYPE",
                  "STATUS_CODE"}),
          kpm01_(db, "KPM01",
                 {"BRANCH", "STUD_NO", "NAME_CHI", "NAME_ENG", "CONT_TEL_H_1", "STATUS_CODE"}),
          kpt08_(db, "KPT08",
                 {"BRANCH", "CLASS_NO", "STUD_NO", "FEE_YM", "FEE_KIND", "FEE_WAY", "ADJ_AMT",
                  "REMK2"}),
          kpt09_(db, "KPT09",
                 {"BRANCH", "STUD_NO", "CLASS_NO", "FEE_WAY", "FEE_YM", "PAY_AMT", "PAY_DATE"}),
          kpm05_(db, "KPM05", {"BRANCH", "FEE_YM", "CLASS_NO", "STUD_NO", "COLL_AMT", "PAY_AMT"}),
          kpm06_(db, "KPM06", {"BRANCH", "CLASS_NO", "STUD_NO", "PREPAY_AMT", "PREPAY_DATE"}) {
        // Counting from the first of the month keeps addMonths from shortening the day in shorter
        // months. For 31 March 2025 the list runs from August 2024 to October 2025, seven months
        // on either side.
        const QDate first_of_month(options.today.year(), options.today.month(), 1);
        for (int i = 0; i < 15; ++i) months_.push_back(first_of_month.addMonths(i - kCurrent));
        // The school year starts in August.
        school_year_ = options.today.year() - 1911 - (options.today.month() >= 8 ? 0 : 1);
    }

    // Stops at the first failure and returns it, leaving the rollback to the caller. The flushes
    // come after the last Add, so that no row still held in a batch is left out before the commit.
    Status Write() {
        if (Status s = Write_Fixed_Rows(); !s) return s;
        for (const Campus& campus : kCampuses) {
            const int students =
                QLatin1String(campus.branch) == QLatin1String("A") ? options_.students : 300;
            if (Status s = Write_Campus(campus, students); !s) return s;
        }
        for (RowBatch* batch : {&pmc01_, &pmt03_, &pmt01_, &ztm00_, &fnc01_, &kpc09_, &kpc05_,
                                &kpm02_, &kpm01_, &kpt08_, &kpt09_, &kpm05_, &kpm06_}) {
            if (Status s = batch->Flush(); !s) return s;
        }
        return {};
    }

    // Meaningful only after Write has succeeded, as the figures come from the batches themselves.
    DemoCounts Counts() const { return {kpm01_.Count(), kpt08_.Count(), kpt09_.Count()}; }

private:
    // Months before this index are past and those after it are still to come. Month_Outcome relies
    // on this to leave future months without payments.
    static constexpr int kCurrent = 7;  // index of today's month

    Status Write_Fixed_Rows() {
        struct User {
            const char* id;
            const char* name;
            const char* group;
        };
        // ADMIN runs both programs, CLERK only the notices, GUEST is in no group.
        for (const User& u : {User{"ADMIN", "王美玲", "G01"}, User{"CLERK", "陳怡君", "G02"},
                              User{"GUEST", "林志明", nullptr}}) {
            if (Status s = pmc01_.Add({u.id, u.name}); !s) return s;
            // A user without a group still gets a PMC01 row but no PMT03 row, and therefore
            // reaches no program through a group.
            if (u.group) {
                if (Status s = pmt03_.Add({u.id, u.group}); !s) return s;
            }
        }
        for (const char* program : {"KP10010", "KP63370", "KP64480", "KP69930"})
            if (Status s = pmt01_.Add({"G01", program}); !s) return s;
        for (const char* program : {"KP63370", "KP69930"})
            if (Status s = pmt01_.Add({"G02", program}); !s) return s;
        if (Status s = ztm00_.Add({"KP", "幼稚園管理系統"}); !s) return s;
        if (Status s = fnc01_.Add({"KP63370", "學生繳費通知單列印"}); !s) return s;
        if (Status s = fnc01_.Add({"KP64480", "學生應收費用查詢"}); !s) return s;
        return Write_Messages();
    }

    // A message is stored as one row per line, with its code and name repeated on each. The
    // samples run from one line to twelve, and one has a Null line in the middle.
    Status Write_Messages() {
        struct Message {
            const char* code;
            const char* name;
            std::vector<const char*> lines;  // nullptr: a Null line
        };
        const Message messages[] = {
            {"01",
             "一般繳費通知",
             {"請於繳費期限內繳清費用，", "逾期將酌收滯納金。", "謝謝您的配合！"}},
            {"02", "逾期催繳", {"本月費用尚未繳清，", "請儘速至園所櫃檯繳費。"}},
            {"03", "寒假活動", {"寒假營隊報名開始，名額有限。"}},
            {"04",
             "學期註冊",
             {"新學期註冊費含保險費，", "請家長詳閱收費明細。", nullptr, "如有疑問請洽園務處，",
              "電話請見園所公告。"}},
            {"05",
             "園務公告",
             {"一、本園每日七時半開園。", "二、下午五時半放學。", "三、接送請出示接送卡。",
              "四、生病請在家休息。", "五、請勿攜帶玩具到校。", "六、餐點以營養為原則。",
              "七、每月舉辦慶生會。", "八、戶外教學另行通知。", "九、畢業典禮於六月。",
              "十、請隨時更新聯絡電話。", "十一、繳費可用轉帳。", "十二、感謝家長支持。"}},
        };
        for (const Message& m : messages) {
            // Numbering restarts at 1 for each message. A Null line uses up a number too, so
            // message "04" has the numbers 1 to 5, with the Null at 3.
            int seq = 0;
            for (const char* line : m.lines) {
                // A null pointer has to become nullopt here, before it can be taken for a C
                // string.
                const SqlLiteral text = line ? SqlLiteral(line) : SqlLiteral(std::nullopt);
                if (Status s = kpc09_.Add({m.code, m.name, ++seq, text}); !s) return s;
            }
        }
        return {};
    }

    Status Write_Campus(const Campus& campus, int students) {
        const QString branch = QString::fromLatin1(campus.branch);
        // Each campus gets its own sequence, because the letter is added to the multiplied seed.
        // Changing the number of students in campus A therefore leaves the rows of B and C as they
        // were.
        Rng rng(options_.seed * 0x100000001B3ull + static_cast<std::uint64_t>(campus.branch[0]));
        for (const FeeKind& k : kFeeKinds)
            if (Status s = kpc05_.Add({branch, k.kind, k.description}); !s) return s;

        const QString year = QString::number(school_year_);
        const QString last_year = QString::number(school_year_ - 1);
        const QString two_years_ago = QString::number(school_year_ - 2);
        // Joins branch, school year and class number: "A", "113" and "01" give "A11301". Students
        // and fee items use the same key, so a class must be written and referred to through this
        // one function.
        auto key = [&](const QString& y, const char* no) { return branch + y + QLatin1String(no); };
        // The last two values are the type, "1" for regular and "2" for talent classes, and the
        // status, "1" for classes on the roll and "2" for closed ones.
        for (const ClassSpec& c : kRegularClasses)
            if (Status s = kpm02_.Add({branch, key(year, c.no), c.no, year, c.name, "1", "1"}); !s)
                return s;
        for (const ClassSpec& c : kTalentClasses)
            if (Status s = kpm02_.Add({branch, key(year, c.no), c.no, year, c.name, "2", "1"}); !s)
                return s;
        // Classes off the roll: last year's, of both types, and one from the year before.
        std::vector<QString> closed;
        // Only these three classes go into closed, from which students off the roll are drawn. The
        // two closed classes written after them have no students.
        for (const ClassSpec& c : {kRegularClasses[0], kRegularClasses[2], kRegularClasses[4]}) {
            closed.push_back(key(last_year, c.no));
            if (Status s = kpm02_.Add({branch, closed.back(), c.no, last_year,
                                       QString::fromUtf8(c.name) + QStringLiteral("(") + last_year +
                                           QStringLiteral(")"),
                                       "1", "2"});
                !s)
                return s;
        }
        if (Status s =
                kpm02_.Add({branch, key(last_year, "14"), "14", last_year, "珠心算班", "2", "2"});
            !s)
            return s;
        if (Status s = kpm02_.Add({branch, key(two_years_ago, "01"), "01", two_years_ago,
                                   QStringLiteral("大象班(") + two_years_ago + QStringLiteral(")"),
                                   "1", "2"});
            !s)
            return s;

        for (int i = 1; i <= students; ++i) {
            Student student;
            // The number is padded to five digits, so student 1 of campus A is "A00001". It
            // contains the branch, which keeps it distinct across campuses.
            student.stud_no = branch + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            student.on_roll = !rng.Percent(10);
            if (student.on_roll) {
                const ClassSpec& c = kRegularClasses[static_cast<std::size_t>(rng.Below(7))];
                student.regular_class = key(year, c.no);
                student.monthly_fee = c.monthly_fee;
                if (rng.Percent(25)) {
                    const ClassSpec& t = rng.Pick(kTalentClasses);
                    student.talent_class = key(year, t.no);
                    student.talent_fee = t.monthly_fee;
                }
                student.bus = rng.Percent(30);
                // Drawn for each student on the roll, but it matters only when bus is set.
                student.single_trip = rng.Percent(30);
                student.after_school = rng.Percent(15);
                student.sibling = rng.Percent(8);
                if (rng.Percent(6)) {
                    // Gives an index from 6 to 10, that is from last month to three months ahead,
                    // so some advances belong to months not yet due.
                    student.prepay_month = kCurrent - 1 + rng.Below(5);
                    student.prepay_amount = rng.Percent(50) ? 3000 : student.monthly_fee;
                }
            } else {
                student.regular_class = closed[static_cast<std::size_t>(rng.Below(3))];
                // One flat fee for students off the roll, whichever closed class they get.
                student.monthly_fee = 6500;
            }
            if (Status s = Write_Student(branch, campus, student, rng); !s) return s;
        }
        return {};
    }

    Status Write_Student(const QString& branch, const Campus& campus, const Student& student,
                         Rng& rng) {
        // The index is drawn by itself instead of through Pick, because the Latin spelling below
        // needs the same one.
        const int surname = rng.Below(static_cast<int>(kSurnames.size()));
        const QString name_chi = QString::fromUtf8(kSurnames[static_cast<std::size_t>(surname)]) +
                                 QString::fromUtf8(rng.Pick(kGivenChars)) +
                                 QString::fromUtf8(rng.Pick(kGivenChars));
        SqlLiteral name_eng = std::nullopt;
        if (rng.Percent(85)) {
            // About 3 in 100 of the English names contain an apostrophe, the character that also
            // delimits SQL strings, so these rows depend on correct quoting.
            const char* given =
                rng.Percent(3) ? rng.Pick(kApostropheNames) : rng.Pick(kEnglishNames);
            name_eng = QString::fromUtf8(given) + QLatin1Char(' ') +
                       QString::fromUtf8(kSurnamesLatin[static_cast<std::size_t>(surname)]);
        }
        SqlLiteral telephone = std::nullopt;
        if (rng.Percent(95)) {
            const QString area = QString::fromLatin1(campus.area_code);
            // Area 02 has eight digits after the code, starting with 2, and the others have seven.
            // Draws of 45 and 678 give "02-2045-0678", or "03-045-0678" for area 03; the zero
            // padding keeps the length fixed.
            telephone = area == QLatin1String("02")
                            ? QStringLiteral("02-2%1-%2")
                                  .arg(rng.Below(1000), 3, 10, QLatin1Char('0'))
                                  .arg(rng.Below(10000), 4, 10, QLatin1Char('0'))
                            : QStringLiteral("%1-%2-%3")
                                  .arg(area)
                                  .arg(rng.Below(1000), 3, 10, QLatin1Char('0'))
                                  .arg(rng.Below(10000), 4, 10, QLatin1Char('0'));
        }
        if (Status s = kpm01_.Add({branch, student.stud_no, name_chi, name_eng, telephone,
                                   student.on_roll ? "1" : "2"});
            !s)
            return s;

        // Students off the roll left after the first four months.
        const int last_month = student.on_roll ? 14 : 3;
        for (int m = 0; m <= last_month; ++m) {
            // The items are drawn before Write_Month makes its own draws from the same generator,
            // so these two calls must keep their order.
            const std::vector<Item> items = Month_Items(student, m, rng);
            if (Status s = Write_Month(branch, student, m, items, rng); !s) return s;
        }
        return {};
    }

    // Builds the month's charges without writing them. The regular class comes first; talent items
    // carry their own class key, which later gives them separate payment groups and a separate
    // summary row.
    std::vector<Item> Month_Items(const Student& s, int m, Rng& rng) const {
        std::vector<Item> items;
        const QString& r = s.regular_class;
        const bool semester_start = months_[static_cast<std::size_t>(m)].month() == 2 ||
                                    months_[static_cast<std::size_t>(m)].month() == 8;
        // Students off the roll get just tuition and meals, even in a semester month, and this
        // path makes no random draw.
        if (!s.on_roll) {
            items.push_back({r, "02", "2", s.monthly_fee, std::nullopt});
            items.push_back({r, "03", "2", 1500, std::nullopt});
            return items;
        }
        if (semester_start) {
            items.push_back({r, "01", "1", 12000, std::nullopt});
            items.push_back({r, "06", "1", 2500, QStringLiteral("教材及美勞用品")});
            items.push_back({r, "07", "1", 350, std::nullopt});
        }
        items.push_back({r, "02", "2", s.monthly_fee, std::nullopt});
        items.push_back({r, "03", "2", 1500, QStringLiteral("含午餐及點心")});
        if (s.bus)
            items.push_back({r, "04", "2", s.single_trip ? 700 : 1200,
                             s.single_trip ? QStringLiteral("單趟") : QStringLiteral("來回")});
        // Counts by position in the list and not by calendar: indexes 1, 3, 5 and so on are
        // charged, among them today's month at 7.
        if (s.after_school && m % 2 == 1)
            items.push_back({r, "08", "3", 4000, QStringLiteral("兩個月一期")});
        if (s.sibling) items.push_back({r, "Z1", "2", -500, std::nullopt});
        // One draw settles the case: 0 to 29 gives a collected item, 30 an item of zero, 31 and 32
        // a refund of 200, and 33 or more nothing.
        const int z2 = rng.Below(100);
        if (z2 < 30) {
            const Remark& collected = rng.Pick(kCollected);
            items.push_back({r, "Z2", "2", collected.amount, QString::fromUtf8(collected.text)});
        } else if (z2 < 33) {
            items.push_back({r, "Z2", "2", z2 == 30 ? 0 : -200, QStringLiteral("代辦費退費")});
        }
        if (rng.Percent(3)) items.push_back({r, "10", "2", 800, QStringLiteral("校外教學")});
        if (!s.talent_class.isEmpty()) {
            // Uses way "3", so it is never paid together with the talent material charged under
            // way "1".
            items.push_back(
                {s.talent_class, "05", "3", s.talent_fee, QStringLiteral("每週二、四")});
            if (semester_start)
                items.push_back({s.talent_class, "06", "1", 600, QStringLiteral("才藝教材")});
        }
        return items;
    }

    Outcome Month_Outcome(int m, Rng& rng) const {
        // Returns before drawing, so future months take nothing from the generator here.
        if (m > kCurrent) return Outcome::Unpaid;
        const int r = rng.Below(100);
        if (m == kCurrent) {
            // The limits are cumulative: 45 percent paid, 10 in instalments, 10 partly and 35
            // unpaid. Overpayment does not occur in the current month.
            return r < 45   ? Outcome::Paid
                   : r < 55 ? Outcome::Instalments
                   : r < 65 ? Outcome::Partly
                            : Outcome::Unpaid;
        }
        // Past months are settled more often: 60 percent paid, 15 in instalments, 10 partly, 4
        // overpaid and 11 unpaid.
        return r < 60   ? Outcome::Paid
               : r < 75 ? Outcome::Instalments
               : r < 85 ? Outcome::Partly
               : r < 89 ? Outcome::Overpaid
                        : Outcome::Unpaid;
    }

    // Writes the fee items while adding them up, then any advance payment, then the payments per
    // group, and last one summary per class. The summaries must come last, because received is
    // complete only after the payment loop.
    Status Write_Month(const QString& branch, const Student& student, int m,
                       const std::vector<Item>& items, Rng& rng) {
        const QDate& month = months_[static_cast<std::size_t>(m)];
        const QString fee_ym = Month_Text(month);
        // Amounts due per class and way of collection: payments are made per such group.
        std::map<std::pair<QString, QString>, int> due;
        std::map<QString, int> receivable, received;
        for (const Item& item : items) {
            const SqlLiteral remark =
                item.remark ? SqlLiteral(*item.remark) : SqlLiteral(std::nullopt);
            if (Status s = kpt08_.Add({branch, item.class_key, student.stud_no, fee_ym, item.kind,
                                       item.way, item.amount, remark});
                !s)
                return s;
            // A new map entry starts at 0, so the first item needs no special case. Negative items
            // lower their group: 6500 + 1500 - 500 leaves 7500 for way "2".
            due[{item.class_key, QString::fromLatin1(item.way)}] += item.amount;
            receivable[item.class_key] += item.amount;
            received[item.class_key] += 0;
        }

        int prepay = 0;
        if (student.prepay_month == m) {
            prepay = student.prepay_amount;
            // The full advance counts as received at once, whatever the month's outcome is and
            // even if the month lies ahead.
            received[student.regular_class] += prepay;
            if (Status s = kpm06_.Add({branch, student.regular_class, student.stud_no, prepay,
                                       Date_Text(month, 1 + rng.Below(5))});
                !s)
                return s;
        }

        const Outcome outcome = Month_Outcome(m, rng);
        // The ranges are 2 to 12, 13 to 22 and 23 to 28, so the days always ascend and exist in
        // every month. They are drawn once, outside the loop, so all groups are paid on the same
        // days.
        const int day1 = 2 + rng.Below(11), day2 = 13 + rng.Below(10), day3 = 23 + rng.Below(6);
        const bool three_dates = rng.Percent(30);
        bool extra_paid = false;
        // The map is sorted by class and then by way, so an advance is used up on way "1" first,
        // then "2", then "3".
        for (auto& [group, amount] : due) {
            const QString& class_key = group.first;
            const QString& way = group.second;
            int owed = amount;
            if (prepay > 0 && class_key == student.regular_class) {
                // With an advance of 3000 and 14850 due, 3000 is used and 11850 stays owed. The
                // max keeps a negative group from increasing the advance.
                const int used = std::min(prepay, std::max(owed, 0));
                owed -= used;
                prepay -= used;
            }
            // A group covered by the advance needs no payment row, nor does an unpaid month.
            if (owed <= 0 || outcome == Outcome::Unpaid) continue;
            std::vector<std::pair<int, int>> payments;  // day, amount
            switch (outcome) {
                case Outcome::Paid:
                    payments = {{day1, owed}};
                    break;
                case Outcome::Instalments:
                    // Below 300 a third would round down to 0 and give an empty instalment, so the
                    // sum is paid at once.
                    if (owed < 300) {
                        payments = {{day1, owed}};
                    } else if (three_dates) {
                        const int part = Down_To_Hundreds(owed / 3);
                        // The last instalment takes up the rounding: 9200 / 3 is 3066, so the
                        // parts are 3000, 3000 and 3200.
                        payments = {{day1, part}, {day2, part}, {day3, owed - 2 * part}};
                    } else {
                        // 8300 / 2 is 4150, so 4100 is paid first and 4200 second.
                        const int part = Down_To_Hundreds(owed / 2);
                        payments = {{day1, part}, {day2, owed - part}};
                    }
                    break;
                case Outcome::Partly:
                    // Pays 60 percent, rounded down: 8300 gives 4980 and then 4900. For 166 or
                    // less the result is 0, and no payment row is written.
                    if (Down_To_Hundreds(owed * 6 / 10) > 0)
                        payments = {{day1, Down_To_Hundreds(owed * 6 / 10)}};
                    break;
                case Outcome::Overpaid:
                    // Adds 100 to 500 to the first group paid and nothing to later ones, so a
                    // month has a single surplus. The extra draw happens just for that group.
                    payments = {{day1, extra_paid ? owed : owed + 100 * (1 + rng.Below(5))}};
                    extra_paid = true;
                    break;
                case Outcome::Unpaid:
                    break;
            }
            for (const auto& [day, paid] : payments) {
                if (Status s = kpt09_.Add({branch, student.stud_no, class_key, way, fee_ym, paid,
                                           Date_Text(month, day)});
                    !s)
                    return s;
                received[class_key] += paid;
            }
        }
        // Each class with an item gets a row, even if nothing was paid. The first amount is the
        // full charge, not reduced by an advance; the second includes it, so 9200 due with 3000 in
        // advance and 6200 paid gives 9200 twice.
        for (const auto& [class_key, amount] : receivable) {
            if (Status s = kpm05_.Add(
                    {branch, fee_ym, class_key, student.stud_no, amount, received[class_key]});
                !s)
                return s;
        }
        return {};
    }

    DemoOptions options_;
    std::vector<QDate> months_;
    int school_year_ = 0;
    RowBatch pmc01_, pmt03_, pmt01_, ztm00_, fnc01_, kpc09_, kpc05_, kpm02_, kpm01_, kpt08_, kpt09_,
        kpm05_, kpm06_;
};

}  // namespace

Expected<DemoCounts> Write_Demo_Database(QSqlDatabase& db, const DemoOptions& options) {
    // Indexes after the rows: building them once is faster than keeping them up to date.
    QStringList tables, indexes;
    // Only statements that begin with CREATE INDEX are held back. Anything else, a CREATE UNIQUE
    // INDEX included, runs with the tables before the rows.
    for (const QString& statement : schema::Split_Sql_Script(schema::Server_Schema_Sql())) {
        (statement.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive) ? indexes
                                                                                  : tables)
            << statement;
    }
    if (!db.transaction()) return Error{ErrorCode::QueryFailed, db.lastError().text()};
    DemoWriter writer(db, options);
    Status status = schema::Execute_Script(db, tables.join(QStringLiteral(";\n")));
    // Each step runs only if the one before succeeded, so status keeps the first error.
    if (status) status = writer.Write();
    if (status) status = schema::Execute_Script(db, indexes.join(QStringLiteral(";\n")));
    if (status && !db.commit()) status = Error{ErrorCode::QueryFailed, db.lastError().text()};
    if (!status) {
        // The error text was already copied into status, so the rollback cannot replace it with a
        // message of its own.
        db.rollback();
        return status.error();
    }
    return writer.Counts();
}

}  // namespace kp::demo
