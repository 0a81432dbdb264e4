#pragma once
// The device type library editor: a window of its own that creates and changes library files —
// the library's path, name, description and identifier, its groups, and its types with their names,
// descriptions, identifiers, groups and pictures. One exists at a time; the library panel opens it.
//
// Unsaved changes are never lost silently: closing the window, loading or creating a library asks
// whether to save them. Identifiers are checked before anything is written, and the file is replaced
// atomically, so a failed save leaves the old file and can be tried again.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/project_info.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Results of the editor's library reader.
enum : int {
  EdLibLoaded = 1,
  EdLibEmpty = 0,         // the root has no child elements
  EdLibBadXml = -1,
  EdLibForeignRoot = -2,
  EdLibNoInflate = -3,
  EdLibCannotOpen = -4,   // missing, or cannot be read
};
// "Error, cannot decompress data" and the others; empty for EdLibLoaded.
std::string EditorLoadMessage(int result, const std::string& path);

class TLibraryForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PictureSize = 200;
  static constexpr int ThumbSize = 64;

  // `createLibId` gives a library identifier no loaded library uses; `cubeBase` is the preview's
  // backdrop and `questImg` the picture of a type without one.
  TLibraryForm(QWidget* owner, std::function<uint16_t()> createLibId, const QImage& cubeBase, const QImage& questImg);
  ~TLibraryForm() override;

  // ---- Library
  int LoadLibrary(const std::string& FileName);
  // Writes the library to the path in the path field; false (after telling the user why) when the
  // fields are not valid or the file cannot be written.
  bool SaveLibrary();
  bool LibraryOpen() const;  // a library is open (new or loaded)
  bool Modified() const;     // it has unsaved changes
  // Asks to save unsaved changes: true when the caller may go on (saved, discarded, or nothing to save).
  bool ConfirmDiscard();

  void LibNewBtClick();
  void LibLoadBtClick();
  void LibSaveBtClick();
  void LibCloseBtClick();
  void SelectPathBtClick();
  void LibAutoIdCheckClick();

  // ---- Types
  void TypNewBtClick();
  void TypApplyBtClick();
  void TypCancelBtClick();
  void TypDelBtClick();
  void TypAutoIdCheckClick();
  uint16_t CreateTypeId() const;
  QTreeWidgetItem* FindTypeItem(int Id) const;
  int TypeCount() const;
  QTreeWidgetItem* TypeItem(int index) const;  // in list order, groups passed over

  // ---- Groups
  void TypGroupEditBtClick();
  void GroupListDblClick();
  void GroupAddBtClick();
  void GroupDelBtClick();

  // ---- Pictures
  void AddIconBtClick();
  // Loads a picture file into the type's picture as Load image does; false when it does not load.
  bool LoadPictureFile(const std::string& FileName);
  void DrawTypeImage(const QImage& Picture);
  void DelIconBtClick();
  void ExportImageBtClick();
  const QImage& FinalImg() const { return FFinalImg; }
  QImage Preview() const;

  // Runs when the window has closed (it deletes itself afterwards).
  std::function<void()> OnClosed;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  struct TTypeRec;
  void BuildControls();
  void LibEditChange(QLineEdit* edit);
  void TypEditChange(QWidget* control);
  void TypeListViewSelectionChanged();
  void SelectItem(QTreeWidgetItem* item);
  void ArmSave();
  void ClearTypes();
  void HideEmptyGroups();
  QTreeWidgetItem* GroupItem(const QString& name);  // GroupIdOf: made when missing
  void SetItemGroup(QTreeWidgetItem* item, const QString& group);
  void FillGroupCombo();
  void RefreshPreview();
  void SetFinalImg(const QImage& img);
  QImage Thumbnail() const;
  void ShowWait(bool on);
  bool CheckBeforeSave(std::string& problem) const;
  TTypeRec* RecOf(QTreeWidgetItem* item) const;
  std::vector<QTreeWidgetItem*> AllTypeItems() const;
  void EnableLibraryControls(bool open);
  void CloseLibrary();  // back to no library, without asking

  std::function<uint16_t()> FCreateLibId;
  QImage FCubeBase, FQuestImg;
  TDateTimeZ DateCreated;
  std::string FCreatedText;  // Created as it will be written
  qint64 FSeq = 0;           // next insertion number of a type
  QImage FFinalImg;
  bool FPictureChanged = false;  // Load image or Delete image since the type was selected or begun
  bool FInHandler = false;       // changes made in code are not the user's
  bool FClosing = false;

  QPushButton *LibNewBt, *LibLoadBt, *LibSaveBt, *LibCloseBt;
  QLineEdit *LibPathEdit, *LibNameEdit, *LibDescEdit, *LibIdEdit;
  QToolButton* SelectPathBt;
  QCheckBox* LibAutoIdCheck;
  QTreeWidget* TypeListView;
  QLabel* TypImage;
  QToolButton *AddIconBt, *DelIconBt;
  QLineEdit *TypNameEdit, *TypDescEdit, *TypIdEdit;
  QCheckBox* TypAutoIdCheck;
  QComboBox* TypGroupCombo;
  QToolButton* TypGroupEditBt;
  QPushButton *TypNewBt, *TypDelBt, *TypApplyBt, *TypCancelBt;
  QFrame* GroupPanel;
  QListWidget* GroupList;
  QPushButton *GroupAddBt, *GroupDelBt;
  QLabel* WaitPanel;
};
