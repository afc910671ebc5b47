// Modal message boxes: icon, title, text and a single OK button.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

TEST_F(ToolkitTest, ShowMessageIsModalAndReturnsOnceTheBoxIsClosed) {
  struct Case {
    MessageKind kind;
    QMessageBox::Icon icon;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {MessageKind::info, QMessageBox::Information, "测试完成", "已完成一次：删除→确认"},
      {MessageKind::warning, QMessageBox::Warning, "缺少坐标",
       "请先记录删除与确认两个坐标（F6/F7）。"},
      {MessageKind::error, QMessageBox::Critical, "错误", "已急停（移动到屏幕角落）。<b>&</b>"},
  };
  show_window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    bool checked = false;
    when_modal_dialog_opens([&](QWidget& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      if (box == nullptr) {
        ADD_FAILURE() << "the modal widget is no message box";
        dialog.close();
        return;
      }
      EXPECT_TRUE(box->isModal());
      EXPECT_EQ(box->icon(), c.icon);
      EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
      EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->buttons().size(), 1);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      EXPECT_EQ(box->parentWidget(), &root_widget());
      checked = true;
      box->button(QMessageBox::Ok)->click();
    });
    window->show_message(c.kind, c.title, c.text);
    EXPECT_TRUE(checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

}  // namespace
}  // namespace tavori::qt::testing
