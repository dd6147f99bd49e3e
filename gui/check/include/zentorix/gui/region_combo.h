#pragma once

// The region whose numbering plan the check reads numbers in, chosen by the
// country's or territory's name in the user's language with its code beside
// it ("日本 (JP)", "Japan (JP)"), sorted by name. Typed letters jump to the
// first region whose name or code begins with them, so that "jp" finds
// Japan in a Japanese list too.

#include <QComboBox>
#include <QElapsedTimer>
#include <QString>
#include <string>
#include <vector>

namespace zentorix::gui {

struct RegionItem {
    QString code;   // "JP"
    QString label;  // "日本 (JP)"; the code alone when no name is known
};

// The regions named in a language (a locale language code, "ja"), a region
// without a name there named in English, in the language's order of names.
std::vector<RegionItem> regionItems(const std::vector<std::string>& codes, const QString& language);

// The first item whose label or code begins with typed, ignoring case, kana
// type and width; -1 when none does.
int findRegionItem(const std::vector<RegionItem>& items, const QString& typed);

class RegionCombo : public QComboBox {
    Q_OBJECT
public:
    explicit RegionCombo(QWidget* parent = nullptr);

    void setRegions(std::vector<RegionItem> items);
    // The code of the chosen region; empty when none is chosen.
    QString currentRegion() const;
    // Selects the region of code; none when the list lacks it.
    void selectRegion(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // For a key that types text: extends the typed prefix (or starts one
    // after a pause) and gives the row it matches, -1 when none does.
    int searchKey(const QKeyEvent& key);

    std::vector<RegionItem> items_;
    QString typed_;
    QElapsedTimer sinceKey_;
};

}  // namespace zentorix::gui
