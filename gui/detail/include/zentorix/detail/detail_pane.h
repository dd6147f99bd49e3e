#pragma once

#include <QString>
#include <QTextBrowser>
#include <functional>

#include "zentorix/core/store_binding.h"
#include "zentorix/detail/detail_page.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::detail {

// The lower pane: writes the page of the selected entry to "Dialvane.htm"
// in the private temporary folder and shows that file.
class DetailPane : public QTextBrowser {
    Q_OBJECT
public:
    DetailPane(const core::StoreApi& store, TextLookup texts, QWidget* parent = nullptr);

    // Builds the page file's path and shows the empty page.
    void initialUpdate();
    // An entry id, or -1 (or any id out of 0 … 21384) for the empty page.
    void showEntry(int id);
    void setFavouriteNames(const std::array<std::string, 5>& names) { favouriteNames_ = names; }

    QString pageFilePath() const { return pagePath_; }
    int shownEntry() const { return shownId_; }

signals:
    void tabPressed();  // the focus goes back to the list

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string pageFor(int id) const;
    void showPageFile();

    const core::StoreApi& store_;
    TextLookup texts_;
    QString pagePath_;
    int shownId_ = -1;
    std::array<std::string, 5> favouriteNames_;
};

}  // namespace zentorix::detail
