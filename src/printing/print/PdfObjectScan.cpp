/*
 * Scans the text of one PDF object in a single forward pass. Scanner::run skips white space and
 * comments, hands bare words to regular, skips strings and names whole, and tracks brackets
 * through open and close. Tokens directly inside the first outermost dictionary are collected as
 * items; a nested array or dictionary counts as one item, from its opening to its closing bracket.
 * After the loop the items are paired into key and value entries. remember keeps the last two
 * tokens, so a bare R can be joined with the two numbers before it into a reference.
 */
#include "printing/print/PdfObjectScan.h"

#include <limits>

namespace {

// Bytes that end a regular token and start a new one; '<' and '>' here also stand for the doubled
// "<<" and ">>".
bool isDelimiter(char c) {
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
        return true;
    default:
        return false;
    }
}

// A byte that continues a keyword, number or name: anything but white space and delimiters.
bool isRegular(char c) {
    return !PdfObjectScan::isSpace(c) && !isDelimiter(c);
}

// A token just read, kept so that "12 0 R" is recognised at its `R`.
struct RecentToken {
    // Offset of the token in the scanned bytes; it becomes the start of a reference when this
    // token turns out to be its object number.
    qsizetype begin = 0;
    qint64 number = -1; // -1: not a whole number
};

// The scanner's state between tokens.
class Scanner {
public:
    // Keeps only a pointer into `bytes`, and the result's entries are views into them, so the
    // bytes must outlive both.
    explicit Scanner(QByteArrayView bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    std::optional<PdfObjectScan> run();

private:
    bool literalString();
    void open(bool dictionary);
    bool close(bool dictionary);
    bool regular(qsizetype begin);
    void addItem(qsizetype begin, qsizetype end);
    // Shifts the last token into m_older; a call without a number marks the token as no number, so
    // a string or bracket between "12" and "0" keeps them from forming a reference.
    void remember(qsizetype begin, qint64 number = -1) {
        m_older = m_last;
        m_last = {begin, number};
    }

    struct Item {
        qsizetype begin;
        qsizetype end;
    };

    const char* m_data;
    qsizetype m_size;
    // Position of the next unread byte; each branch of run leaves it just past the token it read.
    qsizetype m_at = 0;
    PdfObjectScan m_result;
    // Set by regular at stream or endobj, which ends the loop in run.
    bool m_stopped = false;
    // Open brackets, innermost last: true for a dictionary.
    QVarLengthArray<bool, 16> m_open;
    // Items of the outermost dictionary while it is read.
    bool m_inTopDictionary = false;
    // Only the first outermost dictionary is collected; a later one at depth zero is scanned but
    // adds no entries.
    bool m_topSeen = false;
    // Where a nested array or dictionary inside the outermost bracket began, so close can add the
    // whole of it as one item.
    qsizetype m_compositeBegin = 0;
    // Keys and values alternating, as [begin, end) offsets, paired only after the loop.
    QVarLengthArray<Item, 24> m_items;
    RecentToken m_older, m_last;
};

std::optional<PdfObjectScan> Scanner::run() {
    while (!m_stopped) {
        while (m_at < m_size && PdfObjectScan::isSpace(m_data[m_at]))
            ++m_at;
        if (m_at >= m_size) {
            m_result.end = m_size;
            m_result.stop = PdfObjectScan::Stop::End;
            break;
        }
        const qsizetype begin = m_at;
        const char c = m_data[m_at];
        // Tells "<<" from a hex string "<...>", and ">>" from a lone '>'.
        const bool doubled = m_at + 1 < m_size && m_data[m_at + 1] == c;
        bool ok = true;
        bool single = true; // one token: a key or a whole value
        // A comment runs to the end of its line and leaves no token; remember is not called, so a
        // reference may span it.
        if (c == '%') {
            while (m_at < m_size && m_data[m_at] != '\n' && m_data[m_at] != '\r')
                ++m_at;
            continue;
        } else if (isRegular(c)) {
            // regular adds its own item and remembers its own token, so the common tail below is
            // skipped.
            if (!regular(begin))
                return {};
            continue;
        } else if (c == '(') {
            ok = literalString();
        } else if (c == '<' && !doubled) {
            // A hex string runs to the first '>'.
            while (m_at < m_size && m_data[m_at] != '>')
                ++m_at;
            // True only if a '>' was found before the end; m_at steps past it either way.
            ok = m_at++ < m_size;
        } else if (c == '/') {
            // A name is the slash and the regular bytes after it; e.g. "/Type/Page" gives "/Type"
            // and stops at the second slash.
            ++m_at;
            while (m_at < m_size && isRegular(m_data[m_at]))
                ++m_at;
        } else {
            single = false;
            if (c == '<' || c == '[')
                open(c == '<');
            else if (c == ']' || (c == '>' && doubled))
                ok = close(c == '>');
            else
                ok = false; // ")", a lone ">", braces: not in the writer's objects
        }
        if (!ok)
            return {};
        // addItem keeps the token only at the outermost dictionary's depth.
        if (single)
            addItem(begin, m_at);
        // Strings, names and brackets are remembered with no number, so no reference can be
        // completed across them.
        remember(begin);
    }
    // An odd count fails, e.g. "<< /A 1 /B >>" with three items.
    if (!m_open.isEmpty() || m_inTopDictionary || m_items.size() % 2 != 0)
        return {};
    for (qsizetype k = 0; k < m_items.size(); k += 2) {
        const Item key = m_items[k];
        const Item value = m_items[k + 1];
        // Every even item must be a name; e.g. "<< 1 2 >>" fails because "1" is not a key.
        if (m_data[key.begin] != '/')
            return {};
        m_result.entries.append({QByteArrayView(m_data + key.begin, key.end - key.begin),
                                 QByteArrayView(m_data + value.begin, value.end - value.begin)});
    }
    return std::move(m_result);
}

// Skips a literal string from its '(' by counting nested parentheses, a backslash skipping the
// byte after it so "\)" does not close it; e.g. "(a(b)c)" ends just after the last ')'. False when
// the bytes end first.
bool Scanner::literalString() {
    int nesting = 0;
    for (; m_at < m_size; ++m_at) {
        const char c = m_data[m_at];
        if (c == '\\') {
            ++m_at;
        } else if (c == '(') {
            ++nesting;
        } else if (c == ')' && --nesting == 0) {
            ++m_at;
            return true;
        }
    }
    return false;
}

void Scanner::open(bool dictionary) {
    const qsizetype begin = m_at;
    // The first dictionary opened at depth zero starts item collection; a bracket opened at depth
    // one marks where a composite value begins.
    if (m_open.isEmpty() && dictionary && !m_topSeen)
        m_inTopDictionary = m_topSeen = true;
    else if (m_open.size() == 1)
        m_compositeBegin = begin;
    m_open.append(dictionary);
    // Steps over "<<" or "[".
    m_at += dictionary ? 2 : 1;
}

bool Scanner::close(bool dictionary) {
    // Fails on a closing bracket of the other kind, or with nothing open.
    if (m_open.isEmpty() || m_open.last() != dictionary)
        return false;
    m_open.removeLast();
    m_at += dictionary ? 2 : 1;
    // Closing to depth zero ends collection; closing back to depth one ends a nested value, added
    // as one item from its opening bracket.
    if (m_open.isEmpty())
        m_inTopDictionary = false;
    else if (m_open.size() == 1)
        addItem(m_compositeBegin, m_at);
    return true;
}

bool Scanner::regular(qsizetype begin) {
    while (m_at < m_size && isRegular(m_data[m_at]))
        ++m_at;
    const QByteArrayView token(m_data + begin, m_at - begin);
    // These keywords end the scan only outside brackets; end points at the keyword itself, so the
    // bytes before it are the object's value.
    if (token == "stream" || token == "endobj") {
        if (!m_open.isEmpty())
            return false;
        m_result.end = begin;
        m_result.stop =
            token == "stream" ? PdfObjectScan::Stop::Stream : PdfObjectScan::Stop::EndObj;
        m_stopped = true;
        return true;
    }
    if (token == "R") {
        // The writer refers only to generation 0.
        if (m_older.number < 0 || m_last.number != 0 ||
            m_older.number > std::numeric_limits<int>::max())
            return false;
        // Runs from the object number to just past R; e.g. "12 0 R" at offset 5 gives begin 5, end
        // 11, number 12.
        m_result.refs.append({m_older.begin, m_at, int(m_older.number)});
        if (m_inTopDictionary && m_open.size() == 1) {
            // At the outermost dictionary's depth the two numbers were each added as items; they
            // are replaced by one item covering the whole reference, so "/Root 1 0 R" pairs as one
            // key and one value.
            m_items.resize(m_items.size() - 2);
            m_items.append({m_older.begin, m_at});
        }
        // Remembered with no number, so "1 0 R 0 R" does not make a second reference.
        remember(begin);
        return true;
    }
    addItem(begin, m_at);
    // A token that is not a whole number is remembered as -1.
    remember(begin, PdfObjectScan::integer(token).value_or(-1));
    return true;
}

void Scanner::addItem(qsizetype begin, qsizetype end) {
    if (m_inTopDictionary && m_open.size() == 1)
        m_items.append({begin, end});
}

} // namespace

std::optional<PdfObjectScan> PdfObjectScan::scan(QByteArrayView bytes) {
    return Scanner(bytes).run();
}

// Linear search, the first match wins.
QByteArrayView PdfObjectScan::value(QByteArrayView key) const {
    for (const Entry& e : entries)
        if (e.key == key)
            return e.value;
    return {};
}

std::optional<qint64> PdfObjectScan::integer(QByteArrayView text) {
    // At most 18 digits, so n stays within qint64; a sign, a decimal point or empty text gives
    // nothing. E.g. "635" gives 635.
    if (text.isEmpty() || text.size() > 18)
        return {};
    qint64 n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return {};
        n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<int> PdfObjectScan::reference(QByteArrayView text) {
    const auto scanned = scan(text);
    // Only text that is exactly one reference passes; e.g. " 12 0 R" fails because the reference
    // begins at 1, and "[12 0 R]" fails likewise.
    if (!scanned || scanned->refs.size() != 1 || scanned->refs[0].begin != 0 ||
        scanned->refs[0].end != text.size())
        return {};
    return scanned->refs[0].number;
}
