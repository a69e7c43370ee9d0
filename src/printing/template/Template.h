#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

#include "printing/barcode/BarcodeType.h"

// The print template as plain data: no widgets, no database. The store
// (TemplateStore) fills and writes it, the renderer paints it, the designer
// edits it. All positions and sizes are template pixels (1/96 inch), relative
// to the paper's corner.

// Horizontal alignment as stored: 0 left, 1 right, 2 centre.
enum class TemplateAlign { Left = 0, Right = 1, Center = 2 };
// Vertical layout as stored: 0 top, 1 centre, 2 bottom.
enum class TemplateLayout { Top = 0, Center = 1, Bottom = 2 };

// A font as the template stores it.
struct TemplateFont {
    QString name;     // face name, trimmed
    qint32 color = 0; // 0x00BBGGRR, or a system colour (0x80000000 | index)
    int height = -12; // negative: character height in template pixels
    int style = 0;    // 1 bold, 2 italic, 4 underline, 8 strike-out

    enum Style { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    bool bold() const { return style & Bold; }
    bool italic() const { return style & Italic; }
    bool underline() const { return style & Underline; }
    bool strikeOut() const { return style & StrikeOut; }
    // Colour with system colours mapped to their usual Windows values.
    QColor qcolor() const;

    friend bool operator==(const TemplateFont&, const TemplateFont&) = default;
};

// Bounds of an element on the surface.
struct TemplateBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    QRect rect() const { return QRect(left, top, width, height); }
    void setRect(const QRect& r) {
        left = r.x();
        top = r.y();
        width = r.width();
        height = r.height();
    }

    friend bool operator==(const TemplateBox&, const TemplateBox&) = default;
};

// Bordered label: prefix + value of the formula (formatted) + suffix.
struct TemplateLabel : TemplateBox {
    TemplateLabel() {
        width = 65;
        height = 17;
    }

    QString prefixText; // FCaption
    QString formula;    // FFml
    QString suffixText; // FSuffix
    QString numFormat;  // FPic
    TemplateFont font;
    bool autoSize = false;
    bool transparent = false; // loaded labels are always transparent
    bool drawTop = false;
    bool drawLeft = false;
    bool drawBottom = false;
    bool drawRight = false;
    bool followGrid = false;  // placed right below the printed grid
    QColor color = Qt::white; // fill when not transparent; not stored
    TemplateAlign alignment = TemplateAlign::Left;
    TemplateLayout layout = TemplateLayout::Top;

    // The label's own text: prefix + formula + suffix while designing,
    // the prefix alone otherwise.
    QString shownText(bool designMode) const {
        return designMode ? prefixText + formula + suffixText : prefixText;
    }

    friend bool operator==(const TemplateLabel&, const TemplateLabel&) = default;
};

// Column kinds of a grid.
enum class ColumnKind {
    SingleTitle = 0, // "单标题栏目"
    DoubleTitle = 1, // "双标题栏目"
    GroupStart = 2,  // "起始栏目"
    GroupMember = 3, // "附属栏目"
};

struct TemplateGridColumn {
    ColumnKind clmFlag = ColumnKind::SingleTitle;
    QString auxCap;  // upper title, trimmed
    QString caption; // title
    TemplateAlign capAlign = TemplateAlign::Left;
    QString fml; // cell formula
    QString pic; // display format
    TemplateAlign align = TemplateAlign::Left;
    int width = 0;
    bool reqSum = false;

    friend bool operator==(const TemplateGridColumn&, const TemplateGridColumn&) = default;
};

// Grid. Its width and height follow its columns and rows: call
// recomputeSize() after changing them (the store does on load).
struct TemplateGrid : TemplateBox {
    TemplateGrid() {
        width = 300;
        height = 100;
    }

    QString name; // FCtrlName; columns refer to it
    int titleRowHeight = 16;
    int bodyRowHeight = 16;
    int bodyRowCount = 5; // 0..100; 0 = automatic
    TemplateFont font;    // body cells
    TemplateFont titleFont;
    bool printGridLine = false;
    int columnsCount = 1;  // column sets side by side ("分栏数")
    bool allowSum = false; // not stored
    std::vector<TemplateGridColumn> columns;

    // 2 when any column is of a kind other than single title, else 1.
    int titleRows() const;
    // Sum of the column widths + 1, or 120 when that sum is 0.
    int computedWidth() const;
    // Title rows x title row height + body rows x body row height.
    int computedHeight() const;
    void recomputeWidth() { width = computedWidth(); }
    void recomputeHeight() { height = computedHeight(); }
    void recomputeSize() {
        recomputeWidth();
        recomputeHeight();
    }
    // Height of the header for hit testing: title row height + 2 with one
    // header row, 2 x title row height + 3 with two.
    int headerHeight() const;
    // The index of the column whose right border lies within 3 pixels of
    // (x, y) (grid coordinates, inside the header), or -1.
    int columnBorderAt(int x, int y) const;
    // Top of body row r (1-based) relative to the grid's top.
    int bodyRowTop(int r) const { return titleRows() * titleRowHeight + (r - 1) * bodyRowHeight; }

    friend bool operator==(const TemplateGrid&, const TemplateGrid&) = default;
};

// Barcode symbologies in their stored order (FType 0..9).
using BarcodeKind = BarcodeType;

struct TemplateBarcode : TemplateBox {
    TemplateBarcode() {
        width = 200;
        height = 60;
    }

    QString formula;   // data source of the code (the control's hint)
    TemplateFont font; // human-readable digits
    BarcodeKind type = BarcodeKind::Code128;
    bool checkChar = false; // append the check character ("检验和")
    bool showCode = true;   // digits under the bars ("目读数字")
    bool tallGuardBars = false;

    friend bool operator==(const TemplateBarcode&, const TemplateBarcode&) = default;
};

// Picture stretched proportionally into its bounds.
struct TemplatePicture : TemplateBox {
    TemplatePicture() {
        width = 100;
        height = 100;
    }

    QString path;          // full path of the picture file (FFml: its name in images/)
    bool autoSize = false; // loaded pictures never size themselves
    bool transparent = false;

    friend bool operator==(const TemplatePicture&, const TemplatePicture&) = default;
};

enum class ElementKind { Label = 0, Grid = 1, Barcode = 2, Picture = 3 };

// One element on the surface with an id that stays the same while the
// template is in memory (undo commands and selections name elements by it).
struct TemplateElement {
    using Data = std::variant<TemplateLabel, TemplateGrid, TemplateBarcode, TemplatePicture>;

    int id = 0;
    Data data;

    ElementKind kind() const { return static_cast<ElementKind>(data.index()); }
    TemplateLabel* label() { return std::get_if<TemplateLabel>(&data); }
    const TemplateLabel* label() const { return std::get_if<TemplateLabel>(&data); }
    TemplateGrid* grid() { return std::get_if<TemplateGrid>(&data); }
    const TemplateGrid* grid() const { return std::get_if<TemplateGrid>(&data); }
    TemplateBarcode* barcode() { return std::get_if<TemplateBarcode>(&data); }
    const TemplateBarcode* barcode() const { return std::get_if<TemplateBarcode>(&data); }
    TemplatePicture* picture() { return std::get_if<TemplatePicture>(&data); }
    const TemplatePicture* picture() const { return std::get_if<TemplatePicture>(&data); }
    // The bounds whatever the kind.
    TemplateBox& box();
    const TemplateBox& box() const;

    friend bool operator==(const TemplateElement&, const TemplateElement&) = default;
};

// The page row of the template.
struct TemplatePage {
    QString caption; // window caption when not blank; never saved
    // Margins in millimetres with four decimals.
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
    int pagePerLeaf = 1;     // copies per sheet ("每页输出份数"), at least 1
    bool prePrinted = false; // data only ("套打格式"); load always clears it

    friend bool operator==(const TemplatePage&, const TemplatePage&) = default;
};

// Page settings kept in pppgsets under "VCH" + code. Values are kept as
// stored text; the accessors interpret them.
struct TemplatePageSettings {
    QString printerName;          // "PRINTERNAME"; blank = default printer
    QString paperSize = "256";    // "PAPERSIZE"; 256 = user-defined size
    QString paperWidth = "2100";  // "PAPERWIDTH", 0.1 mm
    QString paperLength = "2970"; // "PAPERLENGTH", 0.1 mm
    QString orientation = "0";    // "ORIENTATION"; 0 portrait
    QString autoPageMargin = "T"; // "AUTOPAGEMGN"

    // Integer value of a stored text; `ok` false when it is not an integer
    // (it then counts as 0).
    static int intValue(const QString& text, bool* ok = nullptr);
    int paperSizeCode() const { return intValue(paperSize); }
    // Paper size in 0.1 mm with the A4 fall-back: a width or length of 100
    // or less (or not a number) makes both 2100 x 2970.
    QSize paperSize01mm() const;
    bool landscape() const { return intValue(orientation) != 0; }
    bool autoMargins() const {
        return autoPageMargin.trimmed().startsWith(u'T', Qt::CaseInsensitive);
    }

    friend bool operator==(const TemplatePageSettings&, const TemplatePageSettings&) = default;
};

class Template {
public:
    QString code; // upper case, "EXPRESS_SIGN_USER_3"
    TemplatePage page;
    TemplatePageSettings pageSettings;
    QString backgroundFile; // file name inside the images folder (FBgFile)

    const std::vector<TemplateElement>& elements() const { return m_elements; }
    std::vector<TemplateElement>& elements() { return m_elements; }

    // Appends an element in surface order (on top) and returns its new id.
    int add(TemplateElement::Data data);
    // Removes the element; false when there is none with that id.
    bool remove(int id);
    TemplateElement* find(int id);
    const TemplateElement* find(int id) const;
    // Position of the element in surface order, -1 when absent.
    int indexOf(int id) const;
    // The grid named `name`, compared without regard to case and with
    // blanks removed; nullptr when none.
    TemplateGrid* findGrid(const QString& name);
    const TemplateGrid* findGrid(const QString& name) const;
    // The first grid in surface order, or nullptr.
    const TemplateGrid* firstGrid() const;
    TemplateGrid* firstGrid();
    void clear();

    friend bool operator==(const Template&, const Template&) = default;

private:
    std::vector<TemplateElement> m_elements;
    int m_nextId = 1;
};

// Template flag texts: "T"/"F" written, true when beginning with T, t, Y, y.
bool TemplateFlagValue(const QString& text);
inline QString TemplateFlagText(bool on) {
    return on ? QStringLiteral("T") : QStringLiteral("F");
}
// Clamps a stored alignment or layout into 0..2, a column kind into 0..3.
TemplateAlign ClampAlign(int value);
TemplateLayout ClampLayout(int value);
ColumnKind ClampColumnKind(int value);
