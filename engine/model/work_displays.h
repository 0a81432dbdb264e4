#pragma once
// What displays share besides the scene's operations: the three default screen pictures and the way a
// still picture is fitted into a display's picture area.
#include <memory>

#include "base/bitmap.h"
#include "engine/gl/texture_files.h"

// A display's screen texture: a picture area of 1280 x 720 with a 20-pixel frame on every side.
inline constexpr int DisplayPictureWidth = 1280;
inline constexpr int DisplayPictureHeight = 720;
inline constexpr int DisplayPictureBorder = 20;
inline constexpr int DisplayScreenWidth = DisplayPictureWidth + 2 * DisplayPictureBorder;    // 1320
inline constexpr int DisplayScreenHeight = DisplayPictureHeight + 2 * DisplayPictureBorder;  // 760

// The default screens of a blank, a picture and a video display (1320 x 760); nullptr until loaded.
extern std::unique_ptr<TBitmap24> DisplayBlankBmp;
extern std::unique_ptr<TBitmap24> DisplayPictureBmp;
extern std::unique_ptr<TBitmap24> DisplayVideoBmp;
// From the resources displayblank, displaypicture and displayvideo; a missing one stays nullptr.
void LoadDisplayBitmaps();
void FreeDisplayBitmaps();

// Where a picture of Width x Height goes on the screen: as large as the picture area allows, its
// aspect kept, centred (sizes rounded half to even, offsets truncated), in screen pixels from the
// top left.
struct TPictureFit {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
TPictureFit FitDisplayPicture(int Width, int Height);
// The picture fitted onto the blank screen.
TBitmap24 ComposeDisplayPicture(const TBitmap24& Picture);
// A decoded picture (rows bottom first, RGB or RGBA) as a bitmap (rows top first, blue, green, red).
TBitmap24 BitmapFromImage(const TImage& Image);
