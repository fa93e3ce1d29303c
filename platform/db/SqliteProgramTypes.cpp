/*
 * Works out what kind of value (number, text, date or time, yes/no) the parameters of a SQLite
 * statement stand for, from its EXPLAIN listing. The instructions are sorted into codes, the
 * register writes that can reach a read are found by following the jumps, and values that must be
 * alike are joined into classes that gather evidence. A parameter gets the kind its class settles
 * on. The steps of read() depend on one another: registers and jump targets come first, then the
 * reaching writes, then the cursors, and only then are the instructions met one by one.
 */
#include "platform/db/SqliteProgramTypes.h"

#include "platform/NumberReading.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace adodb {

namespace program_reading {

// The instructions the reading knows (SQLite 3.40's and earlier ones' names). An instruction
// not listed writes no register the reading follows and may jump to its P2.
enum class Code : unsigned char {
    // Also given to listed instructions that need no handling. What tells those from unlisted ones
    // is branchesAtP2: false for Noop and its like, true for a name the table lacks.
    Unknown,
    // control flow
    Init, Goto, Gosub, Return, InitCoroutine, EndCoroutine, Yield, Halt, HaltIfNull, Jump, SeekScan,
    Branch, // jumps to P2 or goes on, and writes nothing
    // Kept apart from Branch so that P1 counts as a read. meet() then joins the writes that reach
    // it even where the value is merely tested.
    TestP1, // the same, by the value of register P1
    ResultRow,
    // values
    Variable, Integer, Int64, Real, String8, String, Null, BeginSubrtn, SoftNull, Blob,
    Copy, SCopy, IntCopy, Move,
    Column, Rowid, IdxRowid, NewRowid, Sequence, Count, Offset, RowSetRead, RowData, SorterData,
    Arithmetic, Concat, BitOperator, BitNot, Not, AndOr, IsTrue, ZeroOrNull,
    Comparison, Compare,
    Function, AggStep, AggFinal, AggValue,
    MakeRecord, Affinity, Cast, MustBeInt, SeekRowid, NotExists,
    Insert, IdxInsert, SorterInsert, IdxDelete, KeyLookup, KeySeek,
    OpenTree, OpenTemporary, OpenDup, OpenPseudo,
    IfNullRow, CollSeq, Counter, OffsetLimit, VColumn, WritesP2, WritesP3, WritesP1, Program,
};

struct CodeInfo {
    Code code = Code::Unknown;
    // Consulted in the default case of successors() alone. Codes with a flow of their own, such as
    // Goto, Jump, Yield and Return, leave it false and are handled there by name.
    bool branchesAtP2 = false; // goes on or jumps to P2
};

const QHash<QByteArray, CodeInfo> &codes()
{
    // Built on the first call and shared from then on; C++ makes the initialization of a
    // function's static thread-safe. The lookup is by exact spelling, so names must be written
    // with the capitals EXPLAIN gives them.
    static const QHash<QByteArray, CodeInfo> table = [] {
        QHash<QByteArray, CodeInfo> t;
        const auto add = [&t](std::initializer_list<const char *> names, Code code, bool branches = false) {
            for (const char *name : names)
                t.insert(QByteArray(name), {code, branches});
        };
        add({"Init"}, Code::Init);
        add({"Goto"}, Code::Goto);
        add({"Gosub"}, Code::Gosub);
        add({"Return"}, Code::Return);
        add({"InitCoroutine"}, Code::InitCoroutine);
        add({"EndCoroutine"}, Code::EndCoroutine);
        add({"Yield"}, Code::Yield);
        add({"Halt"}, Code::Halt);
        add({"HaltIfNull"}, Code::HaltIfNull);
        add({"Jump"}, Code::Jump);
        add({"SeekScan"}, Code::SeekScan);
        add({"If", "IfNot", "IsNull", "NotNull"}, Code::TestP1, true);
        add({"ResultRow"}, Code::ResultRow);
        add({"Once", "ElseEq", "Rewind", "Last", "Sort", "SorterSort", "Next",
             "Prev", "SorterNext", "VNext", "VFilter", "RowSetTest", "FkIfZero", "IfSmaller", "IfNotOpen", "Filter",
             "SorterCompare", "IsType", "IncrVacuum", "SequenceTest", "IfSizeBetween"},
            Code::Branch, true);
        add({"Variable"}, Code::Variable);
        add({"Integer"}, Code::Integer);
        add({"Int64"}, Code::Int64);
        add({"Real"}, Code::Real);
        add({"String8"}, Code::String8);
        add({"String"}, Code::String);
        add({"Null"}, Code::Null);
        add({"BeginSubrtn"}, Code::BeginSubrtn);
        add({"SoftNull"}, Code::SoftNull);
        add({"Blob"}, Code::Blob);
        add({"Copy"}, Code::Copy);
        add({"SCopy"}, Code::SCopy);
        add({"IntCopy"}, Code::IntCopy);
        add({"Move"}, Code::Move);
        add({"Column"}, Code::Column);
        add({"Rowid"}, Code::Rowid);
        add({"IdxRowid"}, Code::IdxRowid);
        add({"NewRowid"}, Code::NewRowid);
        add({"Sequence"}, Code::Sequence);
        add({"Count"}, Code::Count);
        add({"Offset"}, Code::Offset);
        add({"RowSetRead"}, Code::RowSetRead, true);
        add({"RowData"}, Code::RowData);
        add({"SorterData"}, Code::SorterData);
        add({"Add", "Subtract", "Multiply", "Divide", "Remainder"}, Code::Arithmetic);
        add({"Concat"}, Code::Concat);
        add({"BitAnd", "BitOr", "ShiftLeft", "ShiftRight"}, Code::BitOperator);
        add({"BitNot"}, Code::BitNot);
        add({"Not"}, Code::Not);
        add({"And", "Or"}, Code::AndOr);
        add({"IsTrue"}, Code::IsTrue);
        add({"ZeroOrNull"}, Code::ZeroOrNull);
        add({"Eq", "Ne", "Lt", "Le", "Gt", "Ge"}, Code::Comparison, true);
        add({"Compare"}, Code::Compare);
        add({"Function", "PureFunc", "Function0", "PureFunc0"}, Code::Function);
        add({"AggStep", "AggStep1", "AggInverse", "AggStep0"}, Code::AggStep);
        add({"AggFinal"}, Code::AggFinal);
        add({"AggValue"}, Code::AggValue);
        add({"MakeRecord"}, Code::MakeRecord);
        add({"Affinity"}, Code::Affinity);
        add({"Cast"}, Code::Cast);
        add({"MustBeInt"}, Code::MustBeInt, true);
        add({"SeekRowid"}, Code::SeekRowid, true);
        add({"NotExists"}, Code::NotExists, true);
        add({"Insert"}, Code::Insert);
        add({"IdxInsert"}, Code::IdxInsert);
        add({"SorterInsert"}, Code::SorterInsert);
        add({"IdxDelete"}, Code::IdxDelete);
        add({"Found", "NotFound", "NoConflict", "IfNoHope"}, Code::KeyLookup, true);
        add({"SeekGE", "SeekGT", "SeekLE", "SeekLT", "IdxGE", "IdxGT", "IdxLE", "IdxLT"}, Code::KeySeek, true);
        add({"OpenRead", "OpenWrite", "ReopenIdx"}, Code::OpenTree);
        add({"OpenEphemeral", "OpenAutoindex", "SorterOpen"}, Code::OpenTemporary);
        add({"OpenDup"}, Code::OpenDup);
        add({"OpenPseudo"}, Code::OpenPseudo);
        add({"IfNullRow"}, Code::IfNullRow, true);
        add({"CollSeq"}, Code::CollSeq);
        // These overwrite P1 in place. The new value is a write with no evidence of its own, and
        // it stops the register's former value from reaching later reads.
        add({"AddImm", "MemMax"}, Code::Counter);
        add({"DecrJumpZero", "IfPos", "IfNotZero"}, Code::Counter, true);
        add({"OffsetLimit"}, Code::OffsetLimit);
        add({"VColumn"}, Code::VColumn);
        // The writes matter though they carry no kind: without them the register's earlier value
        // would seem to live on and join classes it has nothing to do with.
        add({"VRowid", "ReadCookie", "Pagecount", "MaxPgcnt", "Param", "CreateBtree", "Destroy", "JournalMode",
             "VInitIn"},
            Code::WritesP2);
        add({"IntegrityCk"}, Code::WritesP1);
        add({"Checkpoint"}, Code::WritesP3);
        add({"Program"}, Code::Program, true);
        // Instructions that write no register the reading follows and go on.
        add({"Noop", "Explain", "Trace", "Transaction", "TableLock", "Close", "NullRow", "DeferredSeek", "FinishSeek",
             "Delete", "ColumnsUsed", "CursorHint", "ReleaseReg", "Abortable", "Permutation", "Expire",
             "ResetCount", "ResetSorter", "Clear", "SeekEnd", "SeekHit", "FkCounter", "FkCheck", "RowSetAdd",
             "RealAffinity", "TypeCheck", "ClrSubtype", "FilterAdd", "VBegin", "VCreate", "VDestroy", "VOpen",
             "VRename", "VUpdate", "CursorLock", "CursorUnlock", "SetCookie", "ParseSchema", "LoadAnalysis",
             "DropTable", "DropIndex", "DropTrigger", "SqlExec", "Savepoint", "AutoCommit", "Vacuum", "RowCell"},
            Code::Unknown, false);
        return t;
    }();
    return table;
}

// The kinds a class of values is given, one bit each.
enum KindBit : unsigned {
    // Bits, so that several pieces of evidence can be OR-ed in one mask. Zero means nothing is
    // known, and two bits left after settle() mean a contradiction.
    kNumber = 1,
    kText = 2,
    kTemporal = 4,
    kBoolean = 8,
    kNumberOrDate = 16,
};

unsigned bitOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Number: return kNumber;
    case ValueKind::Text: return kText;
    case ValueKind::Temporal: return kTemporal;
    case ValueKind::Boolean: return kBoolean;
    case ValueKind::NumberOrDate: return kNumberOrDate;
    // Free, Unsettled and the like become 0, which declare(), demand() and the loop over bound
    // values in read() take as no evidence.
    default: return 0;
    }
}

// SQLite's affinity letters (SQLITE_AFF_BLOB 'A', _TEXT 'B', _NUMERIC 'C', _INTEGER 'D', _REAL
// 'E', _FLEXNUM 'F'): what a column of that affinity is, its declared type not known.
unsigned bitOfAffinity(char letter)
{
    if (letter == 'B')
        return kText;
    // Not plain kNumber, because SQLite has no date type: a column declared DATE or DATETIME gets
    // NUMERIC affinity just as a decimal one does.
    if (letter >= 'C' && letter <= 'F')
        return kNumberOrDate;
    // 'A' and letters outside the range say nothing; OR-ing 0 into a mask leaves it as it was.
    return 0;
}

// The mask of a comparison's P5 that holds the affinity it compares with.
constexpr int kAffinityMask = 0x47;
// OpenRead's P5 flag OPFLAG_P2ISREG: P2 names a register that holds the root page.
constexpr int kRootInRegister = 0x10;
// The most arguments a function takes (SQLITE_MAX_FUNCTION_ARG's default).
constexpr int kMostArguments = 127;

// What calling a function says about its arguments and its result.
struct FunctionRule {
    // In these four masks 0 means the rule says nothing there, and demand() or declare() then does
    // nothing, so a function without a fixed result kind can still constrain its arguments.
    unsigned result = 0;       // the kind of the result
    unsigned first = 0;        // what the first argument must be
    unsigned second = 0;       // the second
    unsigned rest = 0;         // the others
    // With -1 this is off. Otherwise the arguments it covers are joined with the result and take
    // nothing from first, second or rest.
    int sameFrom = -1;         // arguments from this one on and the result are one kind
    bool sameFirstOnly = false; // only the first argument and the result
};

const QHash<QByteArray, FunctionRule> &functionRules()
{
    static const QHash<QByteArray, FunctionRule> table = [] {
        QHash<QByteArray, FunctionRule> t;
        const auto add = [&t](std::initializer_list<const char *> names, FunctionRule rule) {
            for (const char *name : names)
                t.insert(QByteArray(name), rule);
        };
        add({"abs", "round", "ceil", "ceiling", "floor", "trunc", "sqrt", "power", "pow", "exp", "ln", "log", "log10",
             "log2", "mod", "sign", "degrees", "radians", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh",
             "cosh", "tanh", "asinh", "acosh", "atanh", "pi", "sum", "total", "avg"},
            {kNumber, kNumber, kNumber, kNumber});
        add({"length", "instr", "unicode", "octet_length", "len"}, {kNumber, kText, kText, kText});
        // The result stays open while both sides and the optional escape argument are text, so in
        // "?1 LIKE ?2" both parameters come out as text unless stronger evidence says otherwise.
        add({"like", "glob", "regexp"}, {0, kText, kText, kText});
        add({"julianday", "unixepoch"}, {kNumber, kTemporal, kText, kText});
        add({"date", "time", "datetime"}, {kTemporal, kTemporal, kText, kText});
        // The format comes first here and the moment second, the reverse of date() and datetime(),
        // whose later arguments are text modifiers.
        add({"strftime"}, {kText, kText, kTemporal, kText});
        add({"trim", "ltrim", "rtrim", "upper", "lower", "replace", "soundex"}, {kText, kText, kText, kText});
        add({"substr", "substring"}, {kText, kText, kNumber, kNumber});
        add({"printf", "format"}, {kText, kText, 0, 0});
        add({"quote", "hex", "typeof", "sqlite_version", "group_concat", "string_agg"}, {kText, 0, 0, 0});
        add({"char"}, {kText, kNumber, kNumber, kNumber});
        add({"random", "count", "changes", "total_changes", "last_insert_rowid"}, {kNumber, 0, 0, 0});
        add({"randomblob", "zeroblob"}, {0, kNumber, 0, 0});
        add({"getdate", "current_date", "current_time", "current_timestamp"}, {kTemporal, 0, 0, 0});
        add({"nullif", "max", "min", "coalesce", "ifnull"}, {0, 0, 0, 0, 0});
        // The condition, argument 0, stays free. Arguments 1 and 2 are the two possible results
        // and share the kind of the call.
        add({"iif"}, {0, 0, 0, 0, 1});
        // The hint functions return their first argument unchanged. A second one, as in
        // likelihood(X, 0.9), is a probability and must not be joined with the result, which
        // sameFirstOnly sees to.
        add({"likelihood", "likely", "unlikely"}, {0, 0, 0, 0, 0, true});
        return t;
    }();
    return table;
}

// A function's name and argument count as EXPLAIN writes them in P4: "trim(1)".
std::pair<QByteArray, int> functionOf(const QByteArray &p4)
{
    // "max(-1)" gives {"max", -1}, and the -1 sends argumentCount() on to estimate the count. A P4
    // without a bracket gives the name and 0. The name is lowered because the rule table's keys
    // are in lower case.
    const qsizetype open = p4.indexOf('(');
    if (open < 0)
        return {p4.toLower(), 0};
    const qsizetype close = p4.indexOf(')', open);
    return {p4.left(open).toLower(), p4.mid(open + 1, close - open - 1).toInt()};
}

// A text constant read as the kind: what PostgreSQL does with an untyped literal there.
bool literalFits(const QString &literal, unsigned kind)
{
    // Expects a single settled bit. Text accepts whatever literal there is, so the default returns
    // true; 'abc' does not fit kNumber, while ' 12 ' is trimmed before it is read as a number.
    const bool number = platform::ReadPlainNumber(literal.trimmed()).verdict == platform::NumberReading::Number;
    switch (kind) {
    case kNumber: return number;
    case kTemporal: return IsTemporalText(literal);
    case kBoolean: return BooleanTextValue(literal) >= 0;
    case kNumberOrDate: return number || IsTemporalText(literal);
    default: return true;
    }
}

ValueKind kindOfBit(unsigned bit)
{
    switch (bit) {
    case kNumber: return ValueKind::Number;
    case kText: return ValueKind::Text;
    case kTemporal: return ValueKind::Temporal;
    case kBoolean: return ValueKind::Boolean;
    case kNumberOrDate: return ValueKind::NumberOrDate;
    // Reached for 0 or a mix of bits. resolve() passes neither: it leaves early on a mix, and
    // settle() drops a bit only while another one stays.
    default: return ValueKind::Free;
    }
}

// What one class of values (all that one place may hold) is given.
struct ClassInfo {
    // The four masks run from strongest to weakest evidence, and resolve() stops at the first that
    // is not 0. They only ever gain bits by OR, so the order in which instructions add to them
    // does not change them.
    unsigned declared = 0; // by what has a type: a column, a number constant, a function's result
    unsigned demanded = 0; // by what it is used for: arithmetic, a function's argument
    unsigned affinity = 0; // by a column's affinity alone
    unsigned cast = 0;     // by a cast of it
    // Kept apart from the masks because a text constant proves little by itself: '2024-01-01' may
    // be meant as a date. resolve() checks them against the kind found by other evidence. At most
    // 16 are kept.
    QStringList literals;  // text constants among the values
    // Name of the column or function that gave evidence, set when the class has none yet; empty
    // when no named source did.
    QString place;
};

// The one kind of a set of kinds: a yes/no value is a number too, a number column of a type not
// known is what the other kind says; more than one kind does not settle.
unsigned settle(unsigned mask)
{
    // Number with Boolean, 1 | 8 = 9, becomes 8: a yes/no column compared with the constant 1
    // stays yes/no. Number with Text, 1 | 2 = 3, is left as it is and resolve() reports it as
    // unsettled.
    if ((mask & kBoolean) && (mask & kNumber))
        mask &= ~kNumber;
    // kNumberOrDate gives way to the more exact kind: 16 | 4 = 20 becomes 4. Together with text
    // alone, 16 | 2 = 18, both bits stay and the class does not settle.
    if ((mask & kNumberOrDate) && (mask & (kNumber | kTemporal | kBoolean)))
        mask &= ~kNumberOrDate;
    return mask;
}

ValueKind resolve(const ClassInfo &info)
{
    // The first tier with evidence decides and weaker ones are not looked at. A class declared
    // Number that also took part in a comparison of text affinity is a Number, not a conflict.
    for (const unsigned tier : {info.declared, info.demanded, info.affinity, info.cast}) {
        if (tier == 0)
            continue;
        const unsigned kind = settle(tier);
        // Clearing the lowest bit leaves something only when more than one bit is set: 3 & 2 = 2
        // is a conflict, 8 & 7 = 0 is a single kind.
        if ((kind & (kind - 1)) != 0)
            return ValueKind::Unsettled;
        for (const QString &literal : info.literals)
            if (!literalFits(literal, kind))
                return ValueKind::Unsettled;
        return kindOfBit(kind);
    }
    // Without evidence in the masks, text constants decide: a parameter that meets nothing but
    // string literals is text. With no literal either, it is free.
    return info.literals.isEmpty() ? ValueKind::Free : ValueKind::Text;
}

class ProgramReading {
public:
    ProgramReading(const QList<ProgramOp> &ops, const CursorSources &sources) : m_sources(sources)
    {
        // The main program ends where a trigger's program starts again at address 0.
        for (qsizetype i = 0; i < ops.size(); ++i) {
            if (i > 0 && ops.at(i).address <= ops.at(i - 1).address)
                break;
            // From here on an instruction's position in m_ops stands for its address. The jump
            // targets in P1, P2 and P3 are used directly as indexes, so the listing has to start
            // at 0 and have no gaps.
            m_ops.push_back(ops.at(i));
        }
        const auto &table = codes();
        m_info.reserve(m_ops.size());
        for (const ProgramOp &op : m_ops) {
            const auto it = table.constFind(op.code);
            // An unlisted instruction is assumed both to go on and to jump to P2. A path too many
            // can only let more writes reach a read, while a missing one would lose a link between
            // values.
            m_info.push_back(it == table.constEnd() ? CodeInfo{Code::Unknown, true} : *it);
        }
    }

    // Meant for one call per object, since listRegisters() appends to the flat lists without
    // clearing them. bound[i] is the kind of parameter i + 1; the list may be shorter than
    // parameterCount or empty.
    std::vector<ParameterKind> read(int parameterCount, const std::vector<ValueKind> &bound)
    {
        // successors() needs the targets, reachUses() needs the targets and the register lists,
        // and value(), on which meet() rests, reads what reachUses() found. The cursors are
        // complete before the first meet() because cursorRoot() must not change once column slots
        // exist.
        listRegisters();
        listTargets();
        reachUses();
        readCursors();
        for (int k = 0; k < int(m_ops.size()); ++k)
            meet(k);
        // A value bound with a type of its own has that type, as a column has.
        for (std::size_t i = 0; i < bound.size(); ++i)
            if (const unsigned kind = bitOf(bound[i]))
                for (const int node : m_paramNodes.value(int(i) + 1))
                    declare(node, kind);
        // A negative count gives an empty result; cast to size_t unchecked, it would ask for an
        // enormous vector.
        std::vector<ParameterKind> kinds(std::size_t(std::max(parameterCount, 0)));
        for (int p = 1; p <= parameterCount; ++p) {
            const auto it = m_paramNodes.constFind(p);
            // A parameter that no Variable instruction loads keeps the default ParameterKind, so
            // the result still has one entry per parameter.
            if (it == m_paramNodes.constEnd())
                continue;
            int root = -1;
            for (const int node : *it)
                root = root < 0 ? find(node) : unite(root, node);
            const ClassInfo &info = m_classes[std::size_t(root)];
            kinds[std::size_t(p - 1)] = {resolve(info), root, info.place};
        }
        return kinds;
    }

private:
    int count() const { return int(m_ops.size()); }
    const ProgramOp &op(int k) const { return m_ops[std::size_t(k)]; }
    Code code(int k) const { return m_info[std::size_t(k)].code; }

    // The registers each instruction writes and those whose values the reading asks for.
    void registersOf(int k, std::vector<int> &defs, std::vector<int> &uses) const
    {
        const ProgramOp &o = op(k);
        // Adds nothing when n is zero or negative, so a count that could not be read from an
        // operand does no harm here.
        const auto range = [](std::vector<int> &into, int first, int n) {
            for (int i = 0; i < n; ++i)
                into.push_back(first + i);
        };
        switch (code(k)) {
        case Code::Variable:
        case Code::Integer:
        case Code::Int64:
        case Code::Real:
        case Code::String8:
        case Code::String:
        case Code::Blob:
        case Code::Rowid:
        case Code::IdxRowid:
        case Code::Sequence:
        case Code::Count:
        case Code::RowData:
        case Code::SorterData:
        case Code::OffsetLimit:
        case Code::WritesP2:
            defs.push_back(o.p2);
            break;
        case Code::NewRowid:
            defs.push_back(o.p2);
            if (o.p3 > 0)
                defs.push_back(o.p3);
            break;
        case Code::Null:
        case Code::BeginSubrtn:
            // Clears P2 to P3 inclusive. P2 = 5 and P3 = 7 give registers 5, 6 and 7; with P3 = 0
            // the maximum turns the difference into 0 and register 5 alone is written.
            range(defs, o.p2, std::max(o.p3 - o.p2, 0) + 1);
            break;
        case Code::SoftNull:
        case Code::Counter:
        case Code::WritesP1:
        case Code::Gosub:
        case Code::InitCoroutine:
        case Code::Yield:
            // Gosub, InitCoroutine and Yield store an address in P1. It has no kind, but as a
            // write it ends the life of what the register held before.
            defs.push_back(o.p1);
            break;
        case Code::CollSeq:
            if (o.p1 > 0)
                defs.push_back(o.p1);
            break;
        case Code::Copy:
            // Copy takes P3 + 1 registers, whereas Move below takes exactly P3; meet() runs its
            // loops with the same two limits.
            range(uses, o.p1, o.p3 + 1);
            range(defs, o.p2, o.p3 + 1);
            break;
        case Code::SCopy:
        case Code::IntCopy:
            uses.push_back(o.p1);
            defs.push_back(o.p2);
            break;
        case Code::Move:
            // When source and destination overlap, a source register that is also a destination
            // holds a moved value and is not emptied. With P1 = 5, P2 = 6 and P3 = 2, registers 6
            // and 7 are written and 5 alone is added as emptied.
            range(uses, o.p1, o.p3);
            range(defs, o.p2, o.p3);
            // The registers moved from are left empty.
            for (int i = 0; i < o.p3; ++i)
                if (o.p1 + i < o.p2 || o.p1 + i >= o.p2 + o.p3)
                    defs.push_back(o.p1 + i);
            break;
        case Code::Column:
        case Code::Offset:
        case Code::RowSetRead:
        case Code::IfNullRow:
        case Code::VColumn:
        case Code::WritesP3:
        case Code::Program:
            defs.push_back(o.p3);
            break;
        case Code::Arithmetic:
        case Code::Concat:
            uses.push_back(o.p1);
            uses.push_back(o.p2);
            defs.push_back(o.p3);
            break;
        case Code::BitOperator:
        case Code::AndOr:
            uses.push_back(o.p1);
            uses.push_back(o.p2);
            defs.push_back(o.p3);
            break;
        case Code::ZeroOrNull:
            uses.push_back(o.p1);
            uses.push_back(o.p3);
            defs.push_back(o.p2);
            break;
        case Code::IsTrue:
        case Code::Not:
        case Code::BitNot:
            uses.push_back(o.p1);
            defs.push_back(o.p2);
            break;
        case Code::TestP1:
            uses.push_back(o.p1);
            break;
        case Code::HaltIfNull:
            uses.push_back(o.p3);
            break;
        case Code::ResultRow:
            range(uses, o.p1, o.p2);
            break;
        case Code::Comparison:
            uses.push_back(o.p1);
            uses.push_back(o.p3);
            break;
        case Code::Compare:
            range(uses, o.p1, o.p3);
            range(uses, o.p2, o.p3);
            break;
        case Code::Function:
            // For a function declared with any number of arguments this count is an estimate.
            // meet() calls argumentCount() for the same op again, so the registers it asks for are
            // the ones listed here.
            range(uses, o.p2, argumentCount(k));
            defs.push_back(o.p3);
            break;
        case Code::AggStep:
            range(uses, o.p2, argumentCount(k));
            uses.push_back(o.p3);
            defs.push_back(o.p3);
            break;
        case Code::AggFinal:
            uses.push_back(o.p1);
            defs.push_back(o.p1);
            break;
        case Code::AggValue:
            uses.push_back(o.p1);
            defs.push_back(o.p3);
            break;
        case Code::MakeRecord:
            range(uses, o.p1, o.p2);
            defs.push_back(o.p3);
            break;
        case Code::Affinity:
            // Listed as reads only, although the registers are converted in place. The value thus
            // keeps its node, and a parameter stays tied to the uses that follow the conversion.
            range(uses, o.p1, o.p2);
            break;
        case Code::Cast:
            // Unlike Affinity, a cast reads the old value and writes a new one, so uses after it
            // say nothing about the value before it.
            uses.push_back(o.p1);
            defs.push_back(o.p1);
            break;
        case Code::MustBeInt:
            uses.push_back(o.p1);
            break;
        case Code::SeekRowid:
        case Code::NotExists:
            uses.push_back(o.p3);
            break;
        case Code::Insert:
            uses.push_back(o.p2);
            uses.push_back(o.p3);
            break;
        case Code::IdxInsert:
        case Code::SorterInsert:
            uses.push_back(o.p2);
            break;
        case Code::IdxDelete:
            range(uses, o.p2, o.p3);
            break;
        case Code::KeyLookup:
            range(uses, o.p3, std::max(o.p4.toInt(), 1));
            // P4 = 0 means that P3 holds one finished record, which is still one register to read;
            // hence at least 1.
            break;
        case Code::KeySeek:
            range(uses, o.p3, o.p4.toInt());
            break;
        default:
            break;
        }
    }

    // How many arguments the call of op k passes (in registers from P2 on). P4 names the
    // function with the count it was declared with, -1 for one that takes any number: then the
    // arguments that are constants show in P1's bits (each one loaded once, before the program
    // runs), and the last of the others is the last register of the range written before the call.
    int argumentCount(int k) const
    {
        const ProgramOp &o = op(k);
        const int declared = functionOf(o.p4).second;
        if (declared >= 0)
            return declared;
        if (code(k) == Code::AggStep)
            return o.p5;
        int count = 0;
        // Finds the highest constant argument: P1 = 5 has bits 0 and 2 set, so there are at least
        // 3 arguments. Arguments after the last constant are found by the walk back below.
        for (int bit = 0; bit < 32; ++bit)
            if (o.p1 & (1 << bit))
                count = bit + 1;
        std::vector<int> defs;
        std::vector<int> uses;
        // Looks at no more than 64 instructions before the call and stops at the nearest one that
        // writes into the possible argument range.
        for (int back = k - 1; back >= 0 && back >= k - 64; --back) {
            if (code(back) == Code::CollSeq)
                continue;
            defs.clear();
            // registersOf() calls argumentCount() for a call, so going through it here would
            // recurse from call to call. The result register in P3 is all that is needed.
            if (code(back) == Code::Function || code(back) == Code::AggStep)
                defs.push_back(op(back).p3); // a call before: its result alone (its arguments are its own)
            else
                registersOf(back, defs, uses);
            int last = -1;
            for (const int r : defs)
                if (r >= o.p2 && r < o.p2 + kMostArguments)
                    last = std::max(last, r);
            if (last >= 0) {
                // With P2 = 4 and a last write to register 6 there are 6 - 4 + 1 = 3 arguments,
                // unless the constant bits already showed more.
                count = std::max(count, last - o.p2 + 1);
                break;
            }
        }
        return std::min(count, kMostArguments);
    }

    void listRegisters()
    {
        // One entry more than there are instructions: the writes of op k are the indexes from
        // m_defStart[k] up to but not including m_defStart[k + 1], and the extra entry closes the
        // last op's range. m_useStart works the same way.
        m_defStart.assign(std::size_t(count()) + 1, 0);
        m_useStart.assign(std::size_t(count()) + 1, 0);
        std::vector<int> defs;
        std::vector<int> uses;
        int registers = 0;
        for (int k = 0; k < count(); ++k) {
            defs.clear();
            uses.clear();
            registersOf(k, defs, uses);
            m_defStart[std::size_t(k)] = int(m_defReg.size());
            m_useStart[std::size_t(k)] = int(m_useReg.size());
            for (const int r : defs) {
                // Negative register numbers are dropped, since the register is used as an index
                // into m_defsOf and m_usesOf further down.
                if (r < 0)
                    continue;
                m_defReg.push_back(r);
                m_defOp.push_back(k);
                registers = std::max(registers, r + 1);
            }
            for (const int r : uses) {
                if (r < 0)
                    continue;
                m_useReg.push_back(r);
                m_useOp.push_back(k);
                registers = std::max(registers, r + 1);
            }
        }
        m_defStart[std::size_t(count())] = int(m_defReg.size());
        m_useStart[std::size_t(count())] = int(m_useReg.size());
        m_defsOf.assign(std::size_t(registers), {});
        m_usesOf.assign(std::size_t(registers), {});
        // Filled in op order, so each register's list is sorted by instruction. The binary
        // searches in writes() and reachUses() rely on that.
        for (int d = 0; d < int(m_defReg.size()); ++d)
            m_defsOf[std::size_t(m_defReg[std::size_t(d)])].push_back(d);
        for (int u = 0; u < int(m_useReg.size()); ++u)
            m_usesOf[std::size_t(m_useReg[std::size_t(u)])].push_back(u);
        m_reach.assign(m_useReg.size(), {});
        // One node of the classes for each value written.
        m_parent.resize(m_defReg.size());
        // Node i is write number i, which lets defNode() return a write's index as its node. Nodes
        // added later by newNode() get numbers after these.
        for (std::size_t i = 0; i < m_parent.size(); ++i)
            m_parent[i] = int(i);
        m_size.assign(m_defReg.size(), 1);
        m_classes.resize(m_defReg.size());
    }

    // Where Return, Yield and EndCoroutine may go: after each Gosub, each Yield of the same
    // register, each coroutine's start, each caller's end label.
    void listTargets()
    {
        for (int k = 0; k < count(); ++k) {
            const ProgramOp &o = op(k);
            // The targets are pooled by register: a Return through register 3 may go behind every
            // Gosub that uses register 3, whichever of them was really taken. That may add paths
            // but leaves out no recorded one.
            if (code(k) == Code::Gosub)
                m_returnTargets[o.p1].push_back(k + 1);
            else if (code(k) == Code::Yield) {
                m_yieldTargets[o.p1].push_back(k + 1);
                if (o.p2 > 0)
                    m_endTargets[o.p1].push_back(o.p2);
            } else if (code(k) == Code::InitCoroutine && o.p3 > 0)
                m_yieldTargets[o.p1].push_back(o.p3);
        }
    }

    void successors(int k, std::vector<int> &out) const
    {
        const ProgramOp &o = op(k);
        const auto add = [&](int to) {
            // Drops targets outside the main program, so the indexes handed to reachUses() are
            // always valid.
            if (to >= 0 && to < count())
                out.push_back(to);
        };
        const auto addAll = [&](const QHash<int, std::vector<int>> &targets, int reg) {
            const auto it = targets.constFind(reg);
            if (it != targets.constEnd())
                for (const int to : *it)
                    add(to);
        };
        switch (code(k)) {
        case Code::Halt:
            return;
        case Code::Goto:
        case Code::Gosub:
            add(o.p2);
            return;
        case Code::Init:
        case Code::InitCoroutine:
            // P2 = 0 means there is no jump here, so control goes on to the next instruction.
            add(o.p2 > 0 ? o.p2 : k + 1);
            return;
        case Code::Jump:
            add(o.p1);
            add(o.p2);
            add(o.p3);
            return;
        case Code::Return:
            addAll(m_returnTargets, o.p1);
            // Return can also fall through when its register holds no return address. Where it
            // cannot, the additional path merely lets more writes reach later reads.
            add(k + 1);
            return;
        case Code::Yield:
            // The instruction after the Yield needs no separate add(), because listTargets() put
            // it among the targets of the same register.
            addAll(m_yieldTargets, o.p1);
            return;
        case Code::EndCoroutine:
            addAll(m_endTargets, o.p1);
            return;
        case Code::SeekScan:
            // May go on, skip the instruction that follows it, or jump to P2.
            add(k + 1);
            add(k + 2);
            add(o.p2);
            return;
        default:
            add(k + 1);
            if (m_info[std::size_t(k)].branchesAtP2 && o.p2 > 0)
                add(o.p2);
            return;
        }
    }

    // Whether op k writes reg (the register's writes are in op order).
    bool writes(int k, int reg) const
    {
        const std::vector<int> &defs = m_defsOf[std::size_t(reg)];
        const auto it = std::lower_bound(defs.begin(), defs.end(), k,
                                         [this](int d, int op) { return m_defOp[std::size_t(d)] < op; });
        return it != defs.end() && m_defOp[std::size_t(*it)] == k;
    }

    // For each value a use reads, the writes that reach it: a register written once reaches all
    // its uses; one written more often is followed from each write through the program until it
    // is written again. The search is bounded: past it the rest is read as if every write reached
    // every use of its register (more values in one class, never fewer).
    void reachUses()
    {
        // Holds the number of the last search that queued the op. As each write gets a new search
        // number, the array never has to be cleared between searches.
        std::vector<int> stamp(std::size_t(count()), -1);
        std::vector<int> queue;
        std::vector<int> next;
        // Shared by all registers rather than given to each one, so the whole pass stays bounded
        // for a large program with many rewritten registers.
        qint64 budget = 4'000'000 + 200 * qint64(count());
        int search = 0;
        for (std::size_t r = 0; r < m_defsOf.size(); ++r) {
            const std::vector<int> &defs = m_defsOf[r];
            const std::vector<int> &uses = m_usesOf[r];
            // A read with no write keeps an empty list in m_reach, and value() then gives it a
            // fresh node.
            if (defs.empty() || uses.empty())
                continue;
            const auto everywhere = [&] {
                for (const int u : uses)
                    m_reach[std::size_t(u)] = defs;
            };
            if (defs.size() == 1 || budget <= 0) {
                everywhere();
                continue;
            }
            // The uses of the register at each op (an op may read it more than once).
            const auto usesAt = [&](int k, auto &&each) {
                auto it = std::lower_bound(uses.begin(), uses.end(), k,
                                           [this](int u, int op) { return m_useOp[std::size_t(u)] < op; });
                for (; it != uses.end() && m_useOp[std::size_t(*it)] == k; ++it)
                    each(*it);
            };
            bool gaveUp = false;
            for (const int d : defs) {
                ++search;
                queue.clear();
                next.clear();
                // Starts behind the write, not at it: an instruction that reads and writes the
                // same register sees its own result only if a loop leads back to it.
                successors(m_defOp[std::size_t(d)], next);
                for (const int s : next)
                    if (stamp[std::size_t(s)] != search) {
                        stamp[std::size_t(s)] = search;
                        queue.push_back(s);
                    }
                while (!queue.empty()) {
                    if (--budget <= 0) {
                        gaveUp = true;
                        break;
                    }
                    const int k = queue.back();
                    queue.pop_back();
                    // The read is recorded before the check for a write, because an op such as
                    // AggStep or Cast reads the old value and then replaces it. In the other order
                    // the old value would never reach it.
                    usesAt(k, [&](int u) { m_reach[std::size_t(u)].push_back(d); });
                    if (writes(k, int(r)))
                        continue;
                    next.clear();
                    successors(k, next);
                    for (const int s : next)
                        if (stamp[std::size_t(s)] != search) {
                            stamp[std::size_t(s)] = search;
                            queue.push_back(s);
                        }
                }
                if (gaveUp)
                    break;
            }
            // The lists of this register may be half filled at this point. They are replaced as a
            // whole by all its writes, since a partial list would miss some.
            if (gaveUp)
                everywhere();
        }
    }

    // The cursors: what b-tree each opens, and which ones read the same rows (a copy of a
    // temporary table, a pseudo cursor over a sorter's or a table's records).
    void readCursors()
    {
        QHash<int, QList<int>> recordOf; // register -> cursors whose records RowData/SorterData put there
        QList<std::pair<int, int>> pseudos;
        for (int k = 0; k < count(); ++k) {
            const ProgramOp &o = op(k);
            switch (code(k)) {
            case Code::OpenTree: {
                Cursor cursor;
                // With the flag set P2 is a register number, not a root page, so looking it up
                // would name a wrong table. The cursor then keeps an empty source and gives no
                // evidence.
                if ((o.p5 & kRootInRegister) == 0) {
                    // Database index in the upper half, root page in the lower: P3 = 1 and P2 = 5
                    // give 0x100000005. The casts to quint32 keep a negative operand from
                    // spreading its sign bits over the other half.
                    const quint64 key = (quint64(quint32(o.p3)) << 32) | quint32(o.p2);
                    auto it = m_sourceCache.find(key);
                    if (it == m_sourceCache.end())
                        it = m_sourceCache.insert(key, m_sources ? m_sources(o.p3, o.p2) : CursorSource{});
                    cursor.source = *it;
                }
                // Looked up before the insert below replaces the entry. Opening the same b-tree
                // again, as ReopenIdx may, finds equal names and keeps the source.
                const auto known = m_cursors.constFind(o.p1);
                // One cursor opened on two b-trees: neither is known.
                if (known != m_cursors.constEnd() && known->source.names != cursor.source.names)
                    cursor.source = {};
                m_cursors.insert(o.p1, cursor);
                break;
            }
            case Code::OpenTemporary:
                m_cursors.insert(o.p1, Cursor{true, {}});
                break;
            case Code::OpenDup:
                m_cursors.insert(o.p1, Cursor{true, {}});
                m_cursorParent.insert(o.p1, o.p2);
                break;
            case Code::OpenPseudo:
                m_cursors.insert(o.p1, Cursor{true, {}});
                // Linked after the loop, since the RowData or SorterData that fills the register
                // usually stands later in the listing than the OpenPseudo.
                pseudos.append({o.p1, o.p2});
                break;
            case Code::RowData:
            case Code::SorterData:
                recordOf[o.p2].append(o.p1);
                break;
            default:
                break;
            }
        }
        // Say cursor 5 is a pseudo cursor over register 8 and SorterData puts rows of cursor 3
        // there. Cursor 5 then gets 3 as its parent, and reading its column 2 leads to the slot
        // that the inserts into sorter 3 filled. Linking roots, and only different ones, adds no
        // cycle.
        for (const auto &[pseudo, reg] : std::as_const(pseudos))
            for (const int cursor : recordOf.value(reg))
                if (cursorRoot(cursor) != cursorRoot(pseudo))
                    m_cursorParent.insert(cursorRoot(pseudo), cursorRoot(cursor));
    }

    int cursorRoot(int cursor) const
    {
        // The limit ends the walk even if the parents recorded for OpenDup should form a ring.
        for (int steps = 0; steps < 64; ++steps) {
            const auto it = m_cursorParent.constFind(cursor);
            if (it == m_cursorParent.constEnd() || *it == cursor)
                break;
            cursor = *it;
        }
        return cursor;
    }

    // Union-find over the values.
    int newNode()
    {
        // m_parent, m_size and m_classes must grow together, as a node number indexes all three.
        m_parent.push_back(int(m_parent.size()));
        m_size.push_back(1);
        m_classes.emplace_back();
        return int(m_parent.size()) - 1;
    }
    int find(int x)
    {
        // Shortens the path while walking it, by pointing each visited node at its grandparent;
        // later lookups get faster and the root stays the same.
        while (m_parent[std::size_t(x)] != x) {
            m_parent[std::size_t(x)] = m_parent[std::size_t(m_parent[std::size_t(x)])];
            x = m_parent[std::size_t(x)];
        }
        return x;
    }
    int unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return a;
        // The smaller tree goes under the larger one to keep paths short. The root may thus be
        // either argument's, and callers have to go on with the returned one.
        if (m_size[std::size_t(a)] < m_size[std::size_t(b)])
            std::swap(a, b);
        m_parent[std::size_t(b)] = a;
        m_size[std::size_t(a)] += m_size[std::size_t(b)];
        ClassInfo &into = m_classes[std::size_t(a)];
        ClassInfo &from = m_classes[std::size_t(b)];
        into.declared |= from.declared;
        into.demanded |= from.demanded;
        into.affinity |= from.affinity;
        into.cast |= from.cast;
        for (const QString &literal : std::as_const(from.literals))
            if (into.literals.size() < 16 && !into.literals.contains(literal))
                into.literals.append(literal);
        // The place of the larger class wins if it has one; the other's fills a gap.
        if (into.place.isEmpty())
            into.place = from.place;
        from = ClassInfo();
        return a;
    }
    // The reference holds only until the next newNode() or unite(): the first may move the vector,
    // the second may empty this entry by merging it into another.
    ClassInfo &info(int node) { return m_classes[std::size_t(find(node))]; }
    void declare(int node, unsigned kind, const QString &place = {})
    {
        // Returns before the place is set, so a column whose type says nothing does not appear as
        // the source of a kind.
        if (!kind)
            return;
        ClassInfo &c = info(node);
        c.declared |= kind;
        if (c.place.isEmpty())
            c.place = place;
    }
    // For evidence from use, which resolve() consults only when nothing was declared: an operand
    // of "+" is demanded to be a number, the sum is declared to be one.
    void demand(int node, unsigned kind, const QString &place = {})
    {
        if (!kind)
            return;
        ClassInfo &c = info(node);
        c.demanded |= kind;
        if (c.place.isEmpty())
            c.place = place;
    }

    // The value op k writes into reg (a node of its own where the reading lists no such write).
    int defNode(int k, int reg)
    {
        for (int d = m_defStart[std::size_t(k)]; d < m_defStart[std::size_t(k) + 1]; ++d)
            if (m_defReg[std::size_t(d)] == reg)
                return d;
        return newNode();
    }
    // The use slot of reg read by op k.
    int useSlot(int k, int reg) const
    {
        // If an op reads a register twice, as "x + x" does, its slots have the same reaching
        // writes, so the first one serves.
        for (int u = m_useStart[std::size_t(k)]; u < m_useStart[std::size_t(k) + 1]; ++u)
            if (m_useReg[std::size_t(u)] == reg)
                return u;
        return -1;
    }
    // The class of the value reg holds where op k reads it: every write that reaches it is one
    // value of it (the branches of a coalesce or case).
    int value(int k, int reg)
    {
        // Not a plain lookup: it joins the writes that reach the read. If ops 4 and 7 write
        // register 3 on two branches and both reach op 9, asking for register 3 at op 9 makes one
        // class of both.
        const int u = useSlot(k, reg);
        int root = -1;
        if (u >= 0)
            for (const int d : m_reach[std::size_t(u)])
                root = root < 0 ? find(d) : unite(root, d);
        // Where no write reaches the read, the evidence goes to a fresh node and touches no other
        // value.
        return root < 0 ? newNode() : root;
    }

    // The records a register holds where op k reads it: the MakeRecord instructions that made them.
    void recordsAt(int k, int reg, std::vector<int> &makers, int depth = 0)
    {
        const int u = useSlot(k, reg);
        // Follows a chain of up to four copies. The limit also ends the recursion when copies in a
        // loop lead back to each other.
        if (u < 0 || depth > 4)
            return;
        for (const int d : m_reach[std::size_t(u)]) {
            const int m = m_defOp[std::size_t(d)];
            const ProgramOp &o = op(m);
            // The maker's op number is collected, not the record's register, so that the fields
            // can be read as they stood there. For a Copy the source is found by offset: P1 = 10,
            // P2 = 20 and register 22 lead to register 12.
            if (code(m) == Code::MakeRecord && std::find(makers.begin(), makers.end(), m) == makers.end())
                makers.push_back(m);
            else if (code(m) == Code::SCopy || code(m) == Code::IntCopy)
                recordsAt(m, o.p1, makers, depth + 1);
            else if (code(m) == Code::Copy)
                recordsAt(m, o.p1 + (reg - o.p2), makers, depth + 1);
        }
    }

    struct Cursor {
        // Set for ephemeral tables, sorters and pseudo cursors. Their columns have no declared
        // type, so a column's kind comes from the values stored in it and the uses made of them.
        bool temporary = false;
        CursorSource source;
    };

    // The values nodes[i] meet the columns of the rows of cursor: a temporary table's column
    // holds them all; a table's or index's column has its declared type.
    void meetColumns(int cursor, const std::vector<int> &nodes)
    {
        const int root = cursorRoot(cursor);
        const auto it = m_cursors.constFind(root);
        if (it == m_cursors.constEnd())
            return;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // nodes[i] belongs to column i, so a key with fewer values than the index has columns
            // meets just the leading ones. For a table or index, positions beyond the declared
            // types are passed over.
            if (it->temporary)
                unite(nodes[i], slot(root, int(i)));
            else if (qsizetype(i) < it->source.declaredTypes.size())
                declare(nodes[i], bitOf(KindOfDeclaredType(it->source.declaredTypes.at(qsizetype(i)))),
                        it->source.names.value(qsizetype(i)));
        }
    }
    int slot(int cursor, int column)
    {
        const quint64 key = (quint64(quint32(cursor)) << 32) | quint32(column);
        auto it = m_slots.find(key);
        // Created by whichever comes first, the insert or the read. Both end up in the same node,
        // so it does not matter that a loop's reading part may be listed before the writing part.
        if (it == m_slots.end())
            it = m_slots.insert(key, newNode());
        return *it;
    }
    bool tableCursor(int cursor) const
    {
        const auto it = m_cursors.constFind(cursorRoot(cursor));
        return it != m_cursors.constEnd() && !it->temporary && it->source.kind == CursorSource::Table;
    }

    void meetRecord(int k, int reg, int cursor)
    {
        std::vector<int> makers;
        recordsAt(k, reg, makers);
        for (const int m : makers) {
            std::vector<int> nodes;
            // The fields are read at m, where the record was made, not at k: their registers may
            // have been overwritten by the time the record is inserted.
            for (int i = 0; i < op(m).p2; ++i)
                nodes.push_back(value(m, op(m).p1 + i));
            meetColumns(cursor, nodes);
        }
    }
    void meetKey(int k, int first, int n, int cursor)
    {
        if (tableCursor(cursor)) {
            // The key of a table is its row id.
            if (n > 0)
                demand(value(k, first), kNumber);
            return;
        }
        std::vector<int> nodes;
        for (int i = 0; i < n; ++i)
            nodes.push_back(value(k, first + i));
        meetColumns(cursor, nodes);
    }

    void callFunction(int k, const FunctionRule &rule, int first, int argc, int result, const QString &name)
    {
        const QString place = name + QStringLiteral("()");
        for (int i = 0; i < argc; ++i) {
            const int arg = value(k, first + i);
            // max(?1, 5): the constant's class is declared a number, both arguments are joined
            // with the result, and ?1 becomes a number although the rule itself names no kind.
            if (rule.sameFrom >= 0 && i >= rule.sameFrom && (!rule.sameFirstOnly || i == rule.sameFrom)) {
                if (result >= 0)
                    unite(arg, result);
                continue;
            }
            // For substr(?1, ?2) argument 0 is demanded as text and argument 1 as a number; a
            // third would take rest.
            demand(arg, i == 0 ? rule.first : i == 1 ? rule.second : rule.rest, place);
        }
        if (result >= 0)
            declare(result, rule.result, place);
    }

    void meet(int k)
    {
        const ProgramOp &o = op(k);
        // Every value a register may hold where it is read is one value: the branches of a
        // coalesce or case meet where their result is used.
        for (int u = m_useStart[std::size_t(k)]; u < m_useStart[std::size_t(k) + 1]; ++u)
            value(k, m_useReg[std::size_t(u)]);
        switch (code(k)) {
        case Code::Variable:
            // P1 is the parameter's number, counted from 1. A parameter loaded in several places
            // collects several nodes here, which read() joins.
            m_paramNodes[o.p1].append(defNode(k, o.p2));
            break;
        case Code::Integer:
        case Code::Int64:
        case Code::Real:
        case Code::Rowid:
        case Code::IdxRowid:
        case Code::NewRowid:
        case Code::Sequence:
        case Code::Count:
            // Constants count as declared evidence, yet they do not overrule a yes/no column:
            // settle() drops the number bit when both are present.
            declare(defNode(k, o.p2), kNumber);
            break;
        case Code::String8:
        case Code::String: {
            ClassInfo &c = info(defNode(k, o.p2));
            // Recorded as a literal, not declared as text. Otherwise comparing a date column with
            // '2024-01-01' would look like a conflict between date and text.
            if (c.literals.size() < 16)
                c.literals.append(QString::fromUtf8(o.p4));
            break;
        }
        case Code::Copy:
            for (int i = 0; i <= o.p3; ++i)
                unite(defNode(k, o.p2 + i), value(k, o.p1 + i));
            break;
        case Code::SCopy:
        case Code::IntCopy:
            unite(defNode(k, o.p2), value(k, o.p1));
            break;
        case Code::Move:
            for (int i = 0; i < o.p3; ++i)
                unite(defNode(k, o.p2 + i), value(k, o.p1 + i));
            break;
        case Code::Column: {
            // Goes through the root so that a duplicate or pseudo cursor reads the same columns as
            // the cursor it stands for.
            const int root = cursorRoot(o.p1);
            const auto it = m_cursors.constFind(root);
            if (it == m_cursors.constEnd())
                break;
            if (it->temporary)
                unite(defNode(k, o.p3), slot(root, o.p2));
            else if (o.p2 < it->source.declaredTypes.size())
                declare(defNode(k, o.p3), bitOf(KindOfDeclaredType(it->source.declaredTypes.at(o.p2))),
                        it->source.names.value(o.p2));
            break;
        }
        case Code::Arithmetic:
            demand(value(k, o.p1), kNumber);
            demand(value(k, o.p2), kNumber);
            declare(defNode(k, o.p3), kNumber);
            break;
        case Code::Concat:
            demand(value(k, o.p1), kText);
            demand(value(k, o.p2), kText);
            declare(defNode(k, o.p3), kText);
            break;
        case Code::Comparison: {
            // Both sides of a comparison become one class, which is how "column = ?1" hands the
            // column's type to the parameter.
            const int together = unite(value(k, o.p1), value(k, o.p3));
            // P5 also carries flags, which the mask removes: 0x53 & 0x47 = 0x43, the letter 'C',
            // which adds kNumberOrDate as affinity evidence.
            info(together).affinity |= bitOfAffinity(char(o.p5 & kAffinityMask));
            break;
        }
        case Code::Compare:
            for (int i = 0; i < o.p3; ++i)
                unite(value(k, o.p1 + i), value(k, o.p2 + i));
            break;
        case Code::Function: {
            const QByteArray name = functionOf(o.p4).first;
            const int argc = argumentCount(k);
            const auto rule = functionRules().constFind(name);
            // A function without a rule, such as one the application registered, links neither its
            // arguments nor its result to anything.
            if (rule == functionRules().constEnd())
                break;
            callFunction(k, *rule, o.p2, argc, defNode(k, o.p3), QString::fromUtf8(name));
            break;
        }
        case Code::AggStep: {
            const QByteArray name = functionOf(o.p4).first;
            const int argc = argumentCount(k);
            // The accumulator is read and written by the same register, so joining the two ties
            // the steps together up to AggFinal. This comes before the rule lookup so that the
            // chain also holds for functions without a rule.
            const int accumulator = unite(defNode(k, o.p3), value(k, o.p3));
            const auto rule = functionRules().constFind(name);
            if (rule == functionRules().constEnd())
                break;
            callFunction(k, *rule, o.p2, argc, accumulator, QString::fromUtf8(name));
            break;
        }
        case Code::AggFinal:
            unite(defNode(k, o.p1), value(k, o.p1));
            break;
        case Code::AggValue:
            unite(defNode(k, o.p3), value(k, o.p1));
            break;
        case Code::MakeRecord:
        case Code::Affinity:
            // P4 has one affinity letter per register: "BD" marks the first as text and the second
            // as number or date. An empty or shorter P4 leaves the remaining registers without
            // this evidence.
            for (int i = 0; i < o.p2 && i < o.p4.size(); ++i)
                info(value(k, o.p1 + i)).affinity |= bitOfAffinity(o.p4.at(i));
            break;
        case Code::Cast: {
            const unsigned kind = bitOfAffinity(char(o.p2));
            // P2 is the letter's character code, so 68 is 'D'. A cast to a numeric type yields a
            // number and not a date, hence the narrowing to kNumber. For the value being cast this
            // is the weakest evidence, for the result a declaration.
            info(value(k, o.p1)).cast |= kind == kNumberOrDate ? kNumber : kind;
            declare(defNode(k, o.p1), kind == kNumberOrDate ? kNumber : kind);
            break;
        }
        case Code::MustBeInt:
            demand(value(k, o.p1), kNumber);
            break;
        case Code::SeekRowid:
        case Code::NotExists:
            demand(value(k, o.p3), kNumber);
            break;
        case Code::Insert:
            meetRecord(k, o.p2, o.p1);
            // P3 is the row id. It is demanded as a number for a real table; for a temporary one
            // only the record's fields are used.
            if (tableCursor(o.p1))
                demand(value(k, o.p3), kNumber);
            break;
        case Code::IdxInsert:
        case Code::SorterInsert:
            meetRecord(k, o.p2, o.p1);
            break;
        case Code::IdxDelete:
            meetKey(k, o.p2, o.p3, o.p1);
            break;
        case Code::KeyLookup:
            // A positive P4 counts the key registers from P3 on; 0 means that P3 holds a record,
            // whose fields are then traced back to its MakeRecord.
            if (o.p4.toInt() > 0)
                meetKey(k, o.p3, o.p4.toInt(), o.p1);
            else
                meetRecord(k, o.p3, o.p1);
            break;
        case Code::KeySeek:
            meetKey(k, o.p3, o.p4.toInt(), o.p1);
            break;
        default:
            break;
        }
    }

    CursorSources m_sources;
    std::vector<ProgramOp> m_ops;
    std::vector<CodeInfo> m_info;
    // Writes (defs) and reads (uses) of registers, flat, with each op's first.
    std::vector<int> m_defStart, m_defReg, m_defOp;
    std::vector<int> m_useStart, m_useReg, m_useOp;
    std::vector<std::vector<int>> m_defsOf, m_usesOf; // by register, in op order
    std::vector<std::vector<int>> m_reach;              // by use: the defs that reach it
    // Keyed by the register that holds the return or resume address, with instruction positions as
    // values.
    QHash<int, std::vector<int>> m_returnTargets, m_yieldTargets, m_endTargets;
    QHash<int, Cursor> m_cursors;
    // From a duplicate or pseudo cursor to the one whose rows it reads; cursorRoot() follows it to
    // the end.
    QHash<int, int> m_cursorParent;
    // Lets m_sources be asked once per b-tree, however many cursors open it.
    QHash<quint64, CursorSource> m_sourceCache;
    // Node of a temporary table's column, with the root cursor in the upper 32 bits of the key and
    // the column in the lower.
    QHash<quint64, int> m_slots;
    QHash<int, QList<int>> m_paramNodes;
    std::vector<int> m_parent, m_size;
    // Only the entry at a class's root holds its evidence; unite() resets the entry of the root it
    // absorbs.
    std::vector<ClassInfo> m_classes;
};

} // namespace program_reading


std::vector<ParameterKind> ProgramParameterKinds(const QList<ProgramOp> &ops, int parameterCount,
                                                 const CursorSources &sources, const std::vector<ValueKind> &bound)
{
    // A new reading for each call, so nothing gathered from one statement carries over to the
    // next.
    return program_reading::ProgramReading(ops, sources).read(parameterCount, bound);
}

} // namespace adodb
