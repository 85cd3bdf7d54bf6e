// The shared drawing routines on real GDI, at the screen's depth: which pixels
// each covers and what it leaves in the device context.
#include "screen/draw.h"
#include "support/dialog_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Map compares pixels with these for exact equality. A channel that is full or zero comes back
// from a high-colour screen format unrounded, which a middle value need not do.
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kRed = RGB(255, 0, 0);

// A bitmap in the screen's format, selected into a memory device context and
// filled with blue.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    // The bitmap the device context was created with. The destructor needs it, since a bitmap
    // cannot be deleted while it is selected.
    HGDIOBJ previous;
    int32_t width, height;

    Canvas(int32_t w, int32_t h) : width(w), height(h)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen's context, not from dc: a new memory context holds a 1 x 1
        // monochrome bitmap, and one compatible with that would have no colours.
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
        RECT all = {0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(kBlue);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        // The order matters: deselecting first frees the bitmap for deletion, and the context goes
        // last.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // One letter a pixel, a line a row: '.' blue, 'r' red, 'w' white, 'k' black.
    std::string Map() const
    {
        std::string map;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                map += c == kBlue ? '.' : c == kRed ? 'r' : c == RGB(255, 255, 255) ? 'w'
                     : c == 0 ? 'k' : '?';
            }
            map += '\n';
        }
        return map;
    }
    // Row by row, so pixel (x, y) is element y * width + x. Exact colours are kept, so two
    // pictures that Map would both show as '?' still compare as different.
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }
};

// A picture that is not uniform, so that an inversion anywhere shows.
void PaintStripes(Canvas& canvas)
{
    // Each row shifts the reds: row 0 starts red, blue, black, red, and row 1 starts black, red,
    // black, blue.
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x)
            SetPixel(canvas.dc, x, y, (x + 2 * y) % 3 == 0 ? kRed : (x % 2 ? kBlue : RGB(0, 0, 0)));
}

POINT PositionOf(HDC dc)
{
    POINT position = {};
    GetCurrentPositionEx(dc, &position);
    return position;
}

}  // namespace

TEST(FillColorRect, CoversLeftToRightMinusOneAndTopToBottomMinusOne)
{
    Canvas canvas(12, 7);
    // Position, mix mode and pen are set to unusual values so that any change shows below. The
    // mode also guards the fill itself: red XORed onto blue would be magenta, a '?' in the map.
    MoveToEx(canvas.dc, 3, 4, nullptr);
    SetROP2(canvas.dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ before = SelectObject(canvas.dc, pen);
    FillColorRect(canvas.dc, 0, 0, 10, 5, kRed);
    EXPECT_EQ("rrrrrrrrrr..\n"
              "rrrrrrrrrr..\n"
              "rrrrrrrrrr..\n"
              "rrrrrrrrrr..\n"
              "rrrrrrrrrr..\n"
              "............\n"
              "............\n",
              canvas.Map());
    EXPECT_EQ(pen, GetCurrentObject(canvas.dc, OBJ_PEN));
    EXPECT_EQ(R2_XORPEN, GetROP2(canvas.dc));
    EXPECT_EQ(3, PositionOf(canvas.dc).x);
    EXPECT_EQ(4, PositionOf(canvas.dc).y);
    // A pen still selected in a device context cannot be deleted, so the earlier one goes back
    // first.
    SelectObject(canvas.dc, before);
    DeleteObject(pen);
}

TEST(FillRaisedRect, WhiteTopAndLeftInsideCallersPenBottomAndRightOutside)
{
    // With right 10 and bottom 5 the frame lies on column 10 and row 5, outside the filled 10 x 5
    // pixels. The canvas leaves one blue column and row beyond it to show overdrawing.
    Canvas canvas(12, 7);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(canvas.dc, black);
    SetROP2(canvas.dc, R2_COPYPEN);
    FillRaisedRect(canvas.dc, 0, 0, 10, 5, kRed);
    EXPECT_EQ("wwwwwwwwwww.\n"
              "wrrrrrrrrrk.\n"
              "wrrrrrrrrrk.\n"
              "wrrrrrrrrrk.\n"
              "wrrrrrrrrrk.\n"
              "kkkkkkkkkkk.\n"
              "............\n",
              canvas.Map());
    // The caller's pen is selected again, and the position is (right, top).
    EXPECT_EQ(black, GetCurrentObject(canvas.dc, OBJ_PEN));
    EXPECT_EQ(10, PositionOf(canvas.dc).x);
    EXPECT_EQ(0, PositionOf(canvas.dc).y);
    EXPECT_EQ(R2_COPYPEN, GetROP2(canvas.dc));
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(black);
}

TEST(DrawRaisedFrame, KeepsTheMixModeAndDrawsBottomAndRightInTheCallersPen)
{
    // Both corners are inclusive here: columns 1 to 6 and rows 1 to 4. White takes the top right
    // corner, the caller's pen the bottom left one, and the inside stays blue.
    Canvas canvas(8, 6);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ before = SelectObject(canvas.dc, red);
    SetROP2(canvas.dc, R2_COPYPEN);
    DrawRaisedFrame(canvas.dc, 1, 1, 6, 4);
    EXPECT_EQ("........\n"
              ".wwwwww.\n"
              ".w....r.\n"
              ".w....r.\n"
              ".rrrrrr.\n"
              "........\n",
              canvas.Map());
    EXPECT_EQ(red, GetCurrentObject(canvas.dc, OBJ_PEN));
    // R2_COPYPEN is a new context's default, so it could not tell a kept mode from a reset one;
    // R2_NOP can.
    SetROP2(canvas.dc, R2_NOP);
    DrawRaisedFrame(canvas.dc, 0, 0, 7, 5);  // draws nothing in R2_NOP, and keeps it
    EXPECT_EQ(R2_NOP, GetROP2(canvas.dc));
    SelectObject(canvas.dc, before);
    DeleteObject(red);
}

TEST(XorFrame, InvertsTheOutlineOnceAndRestoresItWhenDrawnAgain)
{
    // The outline runs through columns 2 to 7 and rows 2 to 5. Its corners must be inverted
    // exactly once as well: a corner touched by two sides would turn back to blue and show as '.'.
    Canvas canvas(10, 8);
    SetROP2(canvas.dc, R2_COPYPEN);
    SelectObject(canvas.dc, GetStockObject(WHITE_PEN));  // its colour plays no part
    XorFrame(canvas.dc, 2, 2, 7, 5);
    // Blue inverts to yellow, which the map shows as '?'.
    EXPECT_EQ("..........\n"
              "..........\n"
              "..??????..\n"
              "..?....?..\n"
              "..?....?..\n"
              "..??????..\n"
              "..........\n"
              "..........\n",
              canvas.Map());

    PaintStripes(canvas);
    // Taken once for all modes, as each pair of calls has to bring back this same picture.
    const std::vector<COLORREF> before = canvas.Pixels();
    for (int mode : {R2_COPYPEN, R2_XORPEN, R2_MASKPEN}) {
        SetROP2(canvas.dc, mode);
        XorFrame(canvas.dc, 1, 1, 8, 6);
        EXPECT_EQ(R2_COPYPEN, GetROP2(canvas.dc)) << "from mode " << mode;
        // This call starts from the R2_COPYPEN the first one left, so only the first call of each
        // pair is tried from the loop's mode.
        XorFrame(canvas.dc, 1, 1, 8, 6);
        EXPECT_EQ(before, canvas.Pixels()) << "from mode " << mode;
        EXPECT_EQ(1, PositionOf(canvas.dc).x);
        EXPECT_EQ(1, PositionOf(canvas.dc).y);
    }
}

TEST(XorDottedLine, RestoresThePictureAndTheDeviceContext)
{
    Canvas canvas(24, 12);
    PaintStripes(canvas);
    const std::vector<COLORREF> before = canvas.Pixels();
    // Three pixels wide on purpose: a line drawn with the caller's pen would spill onto the
    // neighbouring rows and fail the thinness check.
    HPEN red = CreatePen(PS_SOLID, 3, kRed);
    HGDIOBJ stock = SelectObject(canvas.dc, red);
    SetROP2(canvas.dc, R2_MERGEPEN);

    // One horizontal, one vertical and one slanted line. The first two end at 24 and 12, one past
    // the canvas, because the end point is not drawn.
    struct Line {
        int32_t x1, y1, x2, y2;
    } lines[] = {{0, 5, 24, 5}, {7, 0, 7, 12}, {1, 1, 20, 11}};
    for (const Line& l : lines) {
        XorDottedLine(canvas.dc, l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(R2_COPYPEN, GetROP2(canvas.dc));
        EXPECT_EQ(red, GetCurrentObject(canvas.dc, OBJ_PEN));
        const std::vector<COLORREF> marked = canvas.Pixels();
        EXPECT_NE(before, marked) << "the line shows";
        // Thin: only pixels on the line's own row or column change.
        if (l.y1 == l.y2)
            for (int32_t y = 0; y < canvas.height; ++y)
                for (int32_t x = 0; x < canvas.width; ++x)
                    if (y != l.y1) EXPECT_EQ(before[y * canvas.width + x], marked[y * canvas.width + x]);
        XorDottedLine(canvas.dc, l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(before, canvas.Pixels()) << "drawn twice from " << l.x1 << "," << l.y1;
        // XorDottedLine leaves R2_COPYPEN behind, so the mode is set again for the next line to
        // start from a foreign one.
        SetROP2(canvas.dc, R2_MERGEPEN);
    }
    // The start point is covered, the end point is not.
    XorDottedLine(canvas.dc, 3, 9, 9, 9);
    // Element 9 * 24 + 3 = 219 is pixel (3, 9).
    EXPECT_NE(before[9 * canvas.width + 3], GetPixel(canvas.dc, 3, 9));
    EXPECT_EQ(before[9 * canvas.width + 9], GetPixel(canvas.dc, 9, 9));
    SelectObject(canvas.dc, stock);
    DeleteObject(red);
}

namespace {

HWND CreatePopup(int32_t width, int32_t height, WNDPROC procedure = DefWindowProcA)
{
    // Registered on the first call and kept, since registering the same class name a second time
    // fails.
    static ATOM window_class = 0;
    if (!window_class) {
        WNDCLASSA description = {};
        description.lpfnWndProc = DefWindowProcA;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "zq_draw_popup";
        window_class = RegisterClassA(&description);
    }
    // Created hidden, and at 5, 5 so that a case expecting coordinate 0 fails if the window was
    // not moved. The caller destroys it.
    HWND window = CreateWindowExA(0, "zq_draw_popup", "popup", WS_POPUP, 5, 5, width, height,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The class is shared, so a special procedure is set on the single window. Messages sent
    // during creation have already gone to DefWindowProcA.
    if (procedure != DefWindowProcA)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return window;
}

}  // namespace

TEST(CenterWindow, TruncatingDivisionAndNegativePositions)
{
    const int32_t screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t screen_height = GetSystemMetrics(SM_CYSCREEN);
    // Each position is (screen - window) / 2 rounded towards zero. A height 7 over the screen's
    // gives -7 / 2 = -3, where rounding down would give -4; a width 1 under it gives 1 / 2 = 0.
    struct Case {
        int32_t width, height, x, y;
    } cases[] = {
        {301, 200, (screen_width - 301) / 2, (screen_height - 200) / 2},
        {screen_width + 3, screen_height + 1, -1, 0},   // -3 / 2 truncates to -1, not -2
        {screen_width + 4, screen_height + 7, -2, -3},
        {screen_width - 1, 10, 0, (screen_height - 10) / 2},
    };
    for (const Case& c : cases) {
        HWND window = CreatePopup(c.width, c.height);
        CenterWindow(window);
        RECT frame;
        GetWindowRect(window, &frame);
        EXPECT_EQ(c.x, frame.left) << c.width;
        EXPECT_EQ(c.y, frame.top) << c.height;
        // Centring must move the window without resizing it.
        EXPECT_EQ(c.width, frame.right - frame.left);
        EXPECT_EQ(c.height, frame.bottom - frame.top);
        DestroyWindow(window);
    }
}

namespace {

// Global because a window procedure is a plain function and can capture nothing. It needs no lock:
// the procedure runs on the thread that created the window, which is the test's own.
int draw_item_calls = 0;

// Windows sends WM_DRAWITEM to an owner-drawn button's parent, not to the button, so the count is
// kept here.
LRESULT CALLBACK CountingOwner(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DRAWITEM) {
        ++draw_item_calls;
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        FillColorRect(item->hDC, 0, 0, 4, 4, kRed);
        return TRUE;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

TEST(RefreshControl, OwnerDrawingHasRunWhenItReturns)
{
    HWND owner = CreatePopup(100, 60, CountingOwner);
    HWND button = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10,
                                  40, 20, owner, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    UpdateWindow(owner);
    // Showing and updating the owner may already have drawn the button; those calls must not
    // count.
    draw_item_calls = 0;
    // Nothing is pending: without RefreshControl nothing would paint now.
    RefreshControl(button);
    // No message loop runs between the call and this check, so a repaint that was merely queued
    // would leave the count at 0.
    EXPECT_EQ(1, draw_item_calls);
    RefreshControl(button);
    EXPECT_EQ(2, draw_item_calls);
    // Destroys the child button too.
    DestroyWindow(owner);
}
