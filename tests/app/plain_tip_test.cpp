#include <gtest/gtest.h>

#include <QTextDocument>

#include "app/util/plain_tip.h"
#include "tests/support/qt_app.h"

// A tip drawn from a file's text reads back as that text, whatever markup it seems to hold.
TEST(PlainToolTip, ShowsMarkupAsText) {
  EnsureQtApp();
  for (const char* text : {"<img src=\"/tmp/fifo\">", "<b>bold</b> & more", "a  b", "/home/u/libs/<i>.kvl"}) {
    SCOPED_TRACE(text);
    const QString tip = PlainToolTip(text);
    ASSERT_TRUE(Qt::mightBeRichText(tip));  // drawn as our own markup, not guessed from the text
    QTextDocument doc;
    doc.setHtml(tip);
    EXPECT_EQ(doc.toPlainText(), QString(text));
  }
}
