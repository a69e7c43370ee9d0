/*
 * Builds the per-kind tables that map an element's members onto the columns of its stored row.
 * Each table is a function-local static vector filled on the first call. Small templates take a
 * pointer to a member and produce captureless lambdas, which convert to the plain function
 * pointers TemplateColumn holds. Every read goes through text() or number(), so NULL and mistyped
 * values load as blanks or 0 instead of failing. Columns with a null set are written with a fixed
 * value and skipped on load. A barcode kind number that KnownBarcodeType rejects raises AppError
 * instead of loading.
 */
#include "printing/template/TemplateColumns.h"

#include "core/AppError.h"

#include <algorithm>

namespace {

// Member accessors as plain function pointers, so the tables stay constant
// data. Text columns may hold NULL, numbers may hold text: every read
// tolerates both.

QString text(const QVariant& v) {
    // NULL gives an empty QString explicitly rather than depending on the variant's own
    // conversion.
    return v.isNull() ? QString() : v.toString();
}
// Tries an integer first, then a floating value truncated toward zero, so "12.7" reads as 12 and
// "-3.9" as -3. NULL, and text that is neither, give 0.
int number(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    const double d = v.toDouble(&ok);
    return ok ? int(d) : 0;
}

// M is a pointer to a QString member. The lambdas capture nothing, so they convert to
// TemplateColumn's function pointers, and each (T, M) pair yields its own pair of functions.
template <class T, auto M> TemplateColumn<T> textColumn(const char* name) {
    return {name, [](const T& e) { return QVariant(e.*M); },
            [](T& e, const QVariant& v) { e.*M = text(v); }};
}

// Blanks are removed only on load; the written value is the member as it stands.
template <class T, auto M> TemplateColumn<T> trimmedTextColumn(const char* name) {
    return {name, [](const T& e) { return QVariant(e.*M); },
            [](T& e, const QVariant& v) { e.*M = text(v).trimmed(); }};
}

template <class T, auto M> TemplateColumn<T> intColumn(const char* name) {
    return {name, [](const T& e) { return QVariant(e.*M); },
            [](T& e, const QVariant& v) { e.*M = number(v); }};
}

// Written as "T" or "F". On load, NULL or any text not starting with T, t, Y or y gives false.
template <class T, auto M> TemplateColumn<T> flagColumn(const char* name) {
    return {name, [](const T& e) { return QVariant(TemplateFlagText(e.*M)); },
            [](T& e, const QVariant& v) { e.*M = TemplateFlagValue(text(v)); }};
}

// Stored as the enum's integer. Loaded values outside 0..2 are clamped.
template <class T, auto M> TemplateColumn<T> alignColumn(const char* name) {
    return {name, [](const T& e) { return QVariant(int(e.*M)); },
            [](T& e, const QVariant& v) { e.*M = ClampAlign(number(v)); }};
}

// F points to a TemplateFont member. The column names are parameters, so a grid can store its body
// font and its title font under different names.
template <class T, auto F>
void addFont(std::vector<TemplateColumn<T>>& cols, const char* nameCol, const char* colorCol,
             const char* heightCol, const char* styleCol) {
    cols.push_back({nameCol, [](const T& e) { return QVariant((e.*F).name); },
                    [](T& e, const QVariant& v) { (e.*F).name = text(v).trimmed(); }});
    // Reads through toLongLong so a stored value above 0x7FFFFFFF, such as a system colour with
    // the high bit set, is narrowed into qint32 keeping its low 32 bits; non-numeric text gives 0.
    cols.push_back({colorCol, [](const T& e) { return QVariant((e.*F).color); },
                    [](T& e, const QVariant& v) { (e.*F).color = qint32(v.toLongLong()); }});
    cols.push_back({heightCol, [](const T& e) { return QVariant((e.*F).height); },
                    [](T& e, const QVariant& v) { (e.*F).height = number(v); }});
    // Only the four style bits mean something.
    cols.push_back({styleCol, [](const T& e) { return QVariant((e.*F).style & 15); },
                    [](T& e, const QVariant& v) { (e.*F).style = number(v) & 15; }});
}

// Shared by labels, barcodes and pictures. GridColumns lists its own, because a grid's FWidth and
// FHeight hold row heights.
template <class T> void addBounds(std::vector<TemplateColumn<T>>& cols) {
    cols.push_back(intColumn<T, &T::left>("FLeft"));
    cols.push_back(intColumn<T, &T::top>("FTop"));
    cols.push_back(intColumn<T, &T::width>("FWidth"));
    cols.push_back(intColumn<T, &T::height>("FHeight"));
}

// A write-only column: get supplies the fixed value, and the null set marks it as not read on
// load.
template <class T> TemplateColumn<T> constant(const char* name, QVariant (*get)(const T&)) {
    return {name, get, nullptr};
}

} // namespace

bool IsUnknownBarcodeKind(const QVariant& stored) {
    bool ok = false;
    // Blank or non-numeric text never counts as unknown here; StoredBarcodeKind then falls back to
    // its `blank` argument.
    const int t = text(stored).trimmed().toInt(&ok);
    return ok && !KnownBarcodeType(t);
}

BarcodeKind StoredBarcodeKind(const QVariant& stored, BarcodeKind blank) {
    // The check runs before the cast, so an integer becomes a BarcodeKind only after
    // KnownBarcodeType has accepted it.
    if (IsUnknownBarcodeKind(stored))
        throw AppError(
            QStringLiteral("打印格式中的条码类型“%1”本程序不认识（可能由更新的版本保存），"
                           "无法使用这个打印格式！")
                .arg(text(stored).trimmed()));
    bool ok = false;
    const int t = text(stored).trimmed().toInt(&ok);
    return ok ? BarcodeKind(t) : blank;
}

const std::vector<TemplateColumn<TemplateLabel>>& LabelColumns() {
    using L = TemplateLabel;
    // The static is initialised once, on the first call, by an immediately invoked lambda. Push
    // order is the stored column order, so moving a line changes the row layout.
    static const auto cols = [] {
        std::vector<TemplateColumn<L>> c;
        c.push_back(textColumn<L, &L::prefixText>("FCaption"));
        c.push_back(textColumn<L, &L::formula>("FFml"));
        c.push_back(textColumn<L, &L::numFormat>("FPic"));
        c.push_back(textColumn<L, &L::suffixText>("FSuffix"));
        addFont<L, &L::font>(c, "FFntName", "FFntColor", "FFntHeight", "FFntStyle");
        c.push_back(flagColumn<L, &L::autoSize>("FAutoSize"));
        c.push_back(flagColumn<L, &L::drawTop>("FLineTop"));
        c.push_back(flagColumn<L, &L::drawLeft>("FLineLeft"));
        c.push_back(flagColumn<L, &L::drawBottom>("FLineBot"));
        c.push_back(flagColumn<L, &L::drawRight>("FLineRht"));
        // Written from the label, but every loaded label is transparent.
        c.push_back({"FTransParent",
                     [](const L& e) { return QVariant(TemplateFlagText(e.transparent)); },
                     [](L& e, const QVariant&) { e.transparent = true; }});
        c.push_back(alignColumn<L, &L::alignment>("FAlign"));
        c.push_back({"FLayout", [](const L& e) { return QVariant(int(e.layout)); },
                     [](L& e, const QVariant& v) { e.layout = ClampLayout(number(v)); }});
        addBounds(c);
        c.push_back(flagColumn<L, &L::followGrid>("FollowGrid"));
        return c;
    }();
    return cols;
}

const std::vector<TemplateColumn<TemplateGrid>>& GridColumns() {
    using G = TemplateGrid;
    static const auto cols = [] {
        std::vector<TemplateColumn<G>> c;
        // Trimmed on load; grid column rows name their owning grid by this text.
        c.push_back(trimmedTextColumn<G, &G::name>("FCtrlName"));
        c.push_back(intColumn<G, &G::left>("FLeft"));
        c.push_back(intColumn<G, &G::top>("FTop"));
        // A grid stores its title row height under FWidth and its body row height under FHeight;
        // its own width and height are not stored.
        c.push_back(intColumn<G, &G::titleRowHeight>("FWidth"));
        c.push_back(intColumn<G, &G::bodyRowHeight>("FHeight"));
        // The row count is 0 (automatic) to 100.
        c.push_back(
            {"FBodyRowCount", [](const G& e) { return QVariant(e.bodyRowCount); },
             [](G& e, const QVariant& v) { e.bodyRowCount = std::clamp(number(v), 0, 100); }});
        addFont<G, &G::font>(c, "FFntName", "FFntColor", "FFntHeight", "FFntStyle");
        addFont<G, &G::titleFont>(c, "FTtlFntName", "FTtlFntColor", "FTtlFntHeight",
                                  "FTtlFntStyle");
        // FLineTop holds whether the grid lines are printed.
        c.push_back(flagColumn<G, &G::printGridLine>("FLineTop"));
        // At least one column set, both ways: the renderer divides by it.
        c.push_back({"FCapAlign", [](const G& e) { return QVariant(std::max(1, e.columnsCount)); },
                     [](G& e, const QVariant& v) { e.columnsCount = std::max(1, number(v)); }});
        return c;
    }();
    return cols;
}

const std::vector<TemplateColumn<TemplateGridColumn>>& GridColumnColumns() {
    using C = TemplateGridColumn;
    static const auto cols = [] {
        std::vector<TemplateColumn<C>> c;
        // Kinds outside 0..3 are clamped, so a stored 5 loads as GroupMember.
        c.push_back({"FClmFlag", [](const C& e) { return QVariant(int(e.clmFlag)); },
                     [](C& e, const QVariant& v) { e.clmFlag = ClampColumnKind(number(v)); }});
        c.push_back(trimmedTextColumn<C, &C::auxCap>("FAuxCap"));
        c.push_back(textColumn<C, &C::caption>("FCaption"));
        c.push_back(alignColumn<C, &C::capAlign>("FCapAlign"));
        c.push_back(textColumn<C, &C::fml>("FFml"));
        c.push_back(textColumn<C, &C::pic>("FPic"));
        c.push_back(alignColumn<C, &C::align>("FAlign"));
        // A width of 0 adds nothing to computedWidth and is skipped by columnBorderAt.
        c.push_back(intColumn<C, &C::width>("FWidth"));
        c.push_back(flagColumn<C, &C::reqSum>("FReqSum"));
        return c;
    }();
    return cols;
}

const std::vector<TemplateColumn<TemplateBarcode>>& BarcodeColumns() {
    using B = TemplateBarcode;
    static const auto cols = [] {
        // Columns a barcode has no member for are written with fixed values: blank text, "F",
        // alignment 0 and layout 1. They have no setter, so loading reads only the formula, the
        // font and the bounds.
        const auto empty = [](const B&) { return QVariant(QString()); };
        const auto no = [](const B&) { return QVariant(QStringLiteral("F")); };
        std::vector<TemplateColumn<B>> c;
        c.push_back(constant<B>("FCaption", empty));
        c.push_back(textColumn<B, &B::formula>("FFml"));
        c.push_back(constant<B>("FPic", empty));
        addFont<B, &B::font>(c, "FFntName", "FFntColor", "FFntHeight", "FFntStyle");
        for (const char* name :
             {"FAutoSize", "FLineTop", "FLineLeft", "FLineBot", "FLineRht", "FTransParent"})
            c.push_back(constant<B>(name, no));
        c.push_back(constant<B>("FAlign", [](const B&) { return QVariant(0); }));
        c.push_back(constant<B>("FLayout", [](const B&) { return QVariant(1); }));
        addBounds(c);
        return c;
    }();
    return cols;
}

const std::vector<TemplateColumn<TemplateBarcode>>& BarcodeSettingColumns() {
    using B = TemplateBarcode;
    static const auto cols = [] {
        std::vector<TemplateColumn<B>> c;
        // Written as decimal text. On load the element's current type is the fallback, so a blank
        // FType keeps Code128 on a default-constructed barcode.
        c.push_back({"FType", [](const B& e) { return QVariant(QString::number(int(e.type))); },
                     [](B& e, const QVariant& v) { e.type = StoredBarcodeKind(v, e.type); }});
        c.push_back(flagColumn<B, &B::checkChar>("checkChar"));
        c.push_back(flagColumn<B, &B::showCode>("showCode"));
        c.push_back(flagColumn<B, &B::tallGuardBars>("tallGuardBars"));
        return c;
    }();
    return cols;
}

const std::vector<TemplateColumn<TemplatePicture>>& PictureColumns() {
    using P = TemplatePicture;
    static const auto cols = [] {
        std::vector<TemplateColumn<P>> c;
        c.push_back(constant<P>("FCaption", [](const P&) { return QVariant(QString()); }));
        // Trimmed on load only.
        c.push_back(trimmedTextColumn<P, &P::path>("FFml"));
        // Written from the picture; a loaded picture never sizes itself.
        c.push_back({"FAutoSize", [](const P& e) { return QVariant(TemplateFlagText(e.autoSize)); },
                     [](P& e, const QVariant&) { e.autoSize = false; }});
        c.push_back(flagColumn<P, &P::transparent>("FTransParent"));
        addBounds(c);
        return c;
    }();
    return cols;
}
