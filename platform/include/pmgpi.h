/* The graphics engine: presentation spaces, drawing, clipping, bitmaps,
 * block transfer, text and pictures. Pixels are 32-bit xRGB, integer code,
 * exact to the pixel; (0,0) is the lower-left pixel, y grows upwards. */
#ifndef PMGPI_H
#define PMGPI_H

#include "os2def.h"

OS2_BEGIN_DECLS

typedef LHANDLE HBITMAP;
typedef LHANDLE HRGN;
typedef HBITMAP* PHBITMAP;
typedef HRGN* PHRGN;
typedef LONG FIXED;
typedef FIXED* PFIXED;

#define MAKEFIXED(intpart, fractpart) MAKELONG(fractpart, intpart)
#define FIXEDINT(fx) ((SHORT)HIUSHORT(fx))

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

typedef struct _SIZEF {
  FIXED cx;
  FIXED cy;
} SIZEF, *PSIZEF;

typedef struct _POINTS {
  SHORT x;
  SHORT y;
} POINTS, *PPOINTS;

/* Return values shared by the Gpi calls. */
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)
#define HBM_ERROR ((HBITMAP)-1)

/* ---- Device contexts and presentation spaces ---------------------------- */

#define OD_MEMORY 8L
typedef PSZ* PDEVOPENDATA;

#define PU_ARBITRARY 0x0004L
#define PU_PELS 0x0008L
#define GPIF_DEFAULT 0L
#define GPIT_NORMAL 0L
#define GPIT_MICRO 0x1000L
#define GPIA_NOASSOC 0L
#define GPIA_ASSOC 0x4000L

/* A memory device: a place for a bitmap to be selected into a PS. */
OS2_API HDC APIENTRY DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
OS2_API HDC APIENTRY DevCloseDC(HDC hdc); /* NULLHANDLE on success (DEV_ERROR otherwise) */
#define DEV_ERROR ((HDC)-1)
OS2_API HPS APIENTRY GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlPage, ULONG flOptions);
OS2_API BOOL APIENTRY GpiDestroyPS(HPS hps);
OS2_API BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc);
OS2_API HDC APIENTRY GpiQueryDevice(HPS hps);
/* Resets the PS's attributes (colours, mixes, font, position, clip region). */
#define GRES_ATTRS 0x0001L
#define GRES_SEGMENTS 0x0002L
#define GRES_ALL 0x0004L
OS2_API BOOL APIENTRY GpiResetPS(HPS hps, ULONG flOptions);
/* Fills everything the PS may draw on with colour index CLR_BACKGROUND. */
OS2_API BOOL APIENTRY GpiErase(HPS hps);

/* ---- Colours ----------------------------------------------------------- */

#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L
#define CLR_NOINDEX (-254L)

/* GpiCreateLogColorTable */
#define LCOL_RESET 0x0001L
#define LCOL_REALIZABLE 0x0002L
#define LCOL_PURECOLOR 0x0004L
#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L
#define LCOLF_PALETTE 4L

typedef struct _RGB {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
} RGB, *PRGB;

typedef struct _RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;
} RGB2, *PRGB2;

OS2_API BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                             PLONG alTable);
/* LCOLF_RGB when the PS takes colours as RGB values, else LCOLF_DEFAULT / LCOLF_INDRGB. */
OS2_API LONG APIENTRY GpiQueryColorData(HPS hps, LONG lCount, PLONG alArray);
OS2_API LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor);
OS2_API LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);

/* ---- Attributes -------------------------------------------------------- */

#define FM_ERROR (-1L)
#define FM_DEFAULT 0L
#define FM_OR 1L
#define FM_OVERPAINT 2L
#define FM_XOR 4L
#define FM_LEAVEALONE 5L
#define FM_AND 6L
#define FM_SUBTRACT 7L
#define FM_MASKSRCNOT 8L
#define FM_ZERO 9L
#define FM_NOTMERGESRC 10L
#define FM_NOTXORSRC 11L
#define FM_INVERT 12L
#define FM_MERGESRCNOT 13L
#define FM_NOTCOPYSRC 14L
#define FM_MERGENOTSRC 15L
#define FM_NOTMASKSRC 16L
#define FM_ONE 17L

#define BM_ERROR (-1L)
#define BM_DEFAULT 0L
#define BM_OR 1L
#define BM_OVERPAINT 2L
#define BM_XOR 4L
#define BM_LEAVEALONE 5L

OS2_API BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
OS2_API LONG APIENTRY GpiQueryColor(HPS hps);
OS2_API BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
OS2_API LONG APIENTRY GpiQueryBackColor(HPS hps);
OS2_API BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode);
OS2_API LONG APIENTRY GpiQueryMix(HPS hps);
OS2_API BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
OS2_API LONG APIENTRY GpiQueryBackMix(HPS hps);

/* ---- Lines, boxes, areas, pels ----------------------------------------- */

#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L

#define POLYGON_NOBOUNDARY 0L
#define POLYGON_BOUNDARY 0x0001L
#define POLYGON_ALTERNATE 0L
#define POLYGON_WINDING 0x0002L
#define POLYGON_INCL 0L
#define POLYGON_EXCL 0x0008L

typedef struct _POLYGON {
  ULONG ulPoints;
  PPOINTL aPointl;
} POLYGON, *PPOLYGON;

OS2_API BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
OS2_API BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint);
OS2_API BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
/* A line from the current position to the point, both end points drawn;
 * the point becomes the current position. GPI_OK / GPI_ERROR. */
OS2_API LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
OS2_API LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);
/* A box with the current position and the point as opposite corners, both
 * corners inclusive. lHRound, lVRound (both above 1): the full axes of the
 * ellipse whose quarters round the corners. GPI_OK / GPI_ERROR. */
OS2_API LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
/* The first polygon starts at the current position, each further one at
 * its first point; every polygon closes itself. Boundaries belong to the
 * area unless POLYGON_EXCL. */
OS2_API LONG APIENTRY GpiPolygons(HPS hps, ULONG ulCount, PPOLYGON paplgn, ULONG flOptions, ULONG flModel);
OS2_API LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint);
/* The pel's colour (RGB in an RGB colour table, else its index when one
 * matches, else the RGB value); CLR_NOINDEX outside the drawing surface. */
OS2_API LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint);

/* ---- Clipping and regions ---------------------------------------------- */

/* Rectangles of regions and clip calls are exclusive at right and top. */
#define RGN_ERROR 0L
#define RGN_NULL 1L
#define RGN_RECT 2L
#define RGN_COMPLEX 3L

#define CRGN_OR 1L
#define CRGN_COPY 2L
#define CRGN_XOR 4L
#define CRGN_AND 6L
#define CRGN_DIFF 7L

#define PRGN_ERROR 0L
#define PRGN_OUTSIDE 1L
#define PRGN_INSIDE 2L

#define HRGN_ERROR ((HRGN)-1)

typedef struct _RGNRECT {
  ULONG ircStart; /* 1-based */
  ULONG crc;
  ULONG crcReturned;
  ULONG ulDirection;
} RGNRECT, *PRGNRECT;
#define RECTDIR_LFRT_TOPBOT 1L

/* Regions belong to the process; hps may be NULLHANDLE. */
OS2_API HRGN APIENTRY GpiCreateRegion(HPS hps, LONG lCount, PRECTL arclRectangles);
OS2_API BOOL APIENTRY GpiDestroyRegion(HPS hps, HRGN hrgn);
OS2_API BOOL APIENTRY GpiSetRegion(HPS hps, HRGN hrgn, LONG lcount, PRECTL arclRectangles);
OS2_API LONG APIENTRY GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);
OS2_API BOOL APIENTRY GpiOffsetRegion(HPS hps, HRGN hrgn, PPOINTL pptlOffset);
OS2_API LONG APIENTRY GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);
OS2_API BOOL APIENTRY GpiQueryRegionRects(HPS hps, HRGN hrgn, PRECTL prclBound, PRGNRECT prgnrcControl,
                                         PRECTL prclRect);
OS2_API LONG APIENTRY GpiPtInRegion(HPS hps, HRGN hrgn, PPOINTL pptlPoint);
OS2_API LONG APIENTRY GpiEqualRegion(HPS hps, HRGN hrgnSrc1, HRGN hrgnSrc2);
/* Fills the region with the current colour and mix. */
OS2_API LONG APIENTRY GpiPaintRegion(HPS hps, HRGN hrgn);

/* The region becomes the PS's (it must not be destroyed while selected);
 * the previous one is handed back in *phrgnOld. NULLHANDLE: no clip region. */
OS2_API LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, PHRGN phrgnOld);
OS2_API HRGN APIENTRY GpiQueryClipRegion(HPS hps);
OS2_API LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prclRectangle);
OS2_API LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prclRectangle);
OS2_API LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound);

/* ---- Bitmaps ----------------------------------------------------------- */

#define BFT_ICON 0x4349       /* 'IC' */
#define BFT_BMAP 0x4d42       /* 'BM' */
#define BFT_POINTER 0x5450    /* 'PT' */
#define BFT_COLORICON 0x4943  /* 'CI' */
#define BFT_COLORPOINTER 0x5043 /* 'CP' */
#define BFT_BITMAPARRAY 0x4142 /* 'BA' */

#define BCA_UNCOMP 0L

/* The 12-byte info header. */
typedef struct _BITMAPINFOHEADER {
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct _BITMAPINFO {
  ULONG cbFix;
  USHORT cx;
  USHORT cy;
  USHORT cPlanes;
  USHORT cBitCount;
  RGB argbColor[1];
} BITMAPINFO, *PBITMAPINFO;

/* The longer info header (cbFix 16 to 64: fields past cbFix count as 0). */
typedef struct _BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

typedef struct _BITMAPINFO2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
  RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

#define CBM_INIT 0x0004L

/* A bitmap of the given size; pixels are kept as xRGB whatever cBitCount
 * (1, 4, 8, 24 or 32) says. With CBM_INIT the rows (bottom-up, each padded
 * to 4 bytes) come from pbInitData in the format of pbmiInfoTable, whose
 * colour table (RGB2, or RGB for a 12-byte header) gives the colours of 1,
 * 4 and 8 bits per pel. A 1-bit bitmap without a table is black (0) and
 * white (1). */
OS2_API HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                                         PBITMAPINFO2 pbmiInfoTable);
OS2_API BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);
/* Selects the bitmap into a memory PS (NULLHANDLE deselects); returns the
 * previous one, HBM_ERROR on failure (a bitmap is in one PS at a time). */
OS2_API HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm);
OS2_API BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
OS2_API BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
/* Rows of the bitmap selected in hps, in the format of pbmi: 24 or 32 bits
 * per pel, or 1 bit per pel (0 for black, 1 for any other colour; the
 * table after the header is written black, white). Returns the rows moved,
 * GPI_ALTERROR on failure. */
OS2_API LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi);
OS2_API LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi);
/* From the module's RT_BITMAP resource (the platform's bitmap file format). */
OS2_API HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight);

/* ---- Block transfer ---------------------------------------------------- */

/* Raster operations: bit i of the code is the result for pattern, source
 * and destination bits (P << 2 | S << 1 | D) == i. Every code works. */
#define ROP_SRCCOPY 0x00CCL
#define ROP_SRCPAINT 0x00EEL
#define ROP_SRCAND 0x0088L
#define ROP_SRCINVERT 0x0066L
#define ROP_SRCERASE 0x0044L
#define ROP_NOTSRCCOPY 0x0033L
#define ROP_NOTSRCERASE 0x0011L
#define ROP_MERGECOPY 0x00C0L
#define ROP_MERGEPAINT 0x00BBL
#define ROP_PATCOPY 0x00F0L
#define ROP_PATPAINT 0x00FBL
#define ROP_PATINVERT 0x005AL
#define ROP_DSTINVERT 0x0055L
#define ROP_ZERO 0x0000L
#define ROP_ONE 0x00FFL

#define BBO_OR 0L
#define BBO_AND 1L
#define BBO_IGNORE 2L

/* aptlPoints: target lower-left, target upper-right (exclusive), source
 * lower-left and, with lCount 4, source upper-right (exclusive; a source of
 * another size is stretched, nearest pel). The pattern is the PS's colour.
 * Returns GPI_OK, GPI_HITS never, GPI_ERROR on failure. */
OS2_API LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop,
                                ULONG flOptions);
/* The bitmap drawn at the target rectangle (aptlPoints: target lower-left
 * and upper-right, source lower-left and upper-right) with a raster operation. */
OS2_API LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop,
                                  ULONG flOptions);

/* ---- Fonts and text ---------------------------------------------------- */

#define FACESIZE 32
#define LCID_DEFAULT 0L
#define LCID_ERROR (-1L)

#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020

#define FATTR_TYPE_FIXED 0x0002
#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

#define FONT_DEFAULT 1L
#define FONT_MATCH 2L

typedef struct _FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;
  LONG lMatch;
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
} FATTRS, *PFATTRS;

typedef struct _STR8 {
  CHAR str[8];
} STR8, *PSTR8;

typedef struct _PANOSE {
  BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle, bLetterform,
      bMidline, bXHeight, fbPassedISO, fbFailedISO;
} PANOSE;

#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_GENERIC 0x0004
#define FM_TYPE_FIXED 0x0001
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_BOLD 0x0020

typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize; /* decipoints */
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;

#define QF_PUBLIC 0x0001L
#define QF_PRIVATE 0x0002L

#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
#define TXTBOX_COUNT 5L

/* A logical font for the PS under lLcid (1..254). FATTRS picks the face by
 * szFacename (a face of the layer's table, without regard to case), the
 * size by lMatch (from GpiQueryFonts), else lMaxBaselineExt (the listed
 * size with that extent), else the character box for FATTR_FONTUSE_OUTLINE.
 * FONT_MATCH when found; FONT_DEFAULT when the face does not exist (the
 * identifier then draws with the PS's default font, as the platform does);
 * GPI_ERROR for a bad identifier. */
OS2_API LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs);
OS2_API BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid);
OS2_API BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid);
OS2_API LONG APIENTRY GpiQueryCharSet(HPS hps);
/* Em height in pels (cy) used by outline logical fonts. */
OS2_API BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox);
OS2_API BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);
OS2_API BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
/* The faces of the table (one entry per face and listed point size);
 * returns how many matching fonts were not returned, GPI_ALTERROR on error. */
OS2_API LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts,
                                    LONG lMetricsLength, PFONTMETRICS afmMetrics);
/* Text in the PS's code page (850) at the baseline point. */
OS2_API LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString);
OS2_API LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString);
/* The box of the text relative to its start point on the baseline. */
OS2_API BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints);
OS2_API LONG APIENTRY GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData);
/* Where each character starts, relative to the start point, and where the
 * string ends (lCount + 1 points); alXincrements, when given, overrides
 * the advances. */
#define CHS_VECTOR 0x0001L
OS2_API BOOL APIENTRY GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCH pchString,
                                            PLONG alXincrements, PPOINTL aptlPositions);

/* A font given by the platform's "size.face" string ("8.Helv",
 * "9.WarpSans", "10.System Proportional", also "8.Helv.Bold",
 * ".Italic", ".Underscore", ".Strikeout" suffixes): FATTRS for
 * GpiCreateLogFont, selecting that face at that point size exactly.
 * FALSE when the string is malformed or the face does not exist. */
OS2_API BOOL APIENTRY GpiLayerResolveFontName(PCSZ pszFontName, PFATTRS pfat);
/* The same for a face name and a whole point size. */
OS2_API BOOL APIENTRY GpiLayerFontAttrs(PCSZ pszFacename, LONG lPointSize, USHORT fsSelection, PFATTRS pfat);

/* ---- Picture files ----------------------------------------------------- */

/* One picture of the platform's bitmap / icon / pointer file formats,
 * read with bounds checks. For a bitmap array the entry whose display size
 * matches cxWanted x cyWanted (0: the first entry) is taken, else the
 * first. The bitmaps are created for hps (which may be a memory PS). */
typedef struct _GPIPICTURE {
  USHORT usType;   /* BFT_* of the picture taken */
  LONG xHotspot;
  LONG yHotspot;
  HBITMAP hbmColor;  /* the picture: bitmaps, colour icons and pointers */
  HBITMAP hbmMask;   /* icons and pointers: 1 bit, cx x 2cy, AND half on top, XOR below */
} GPIPICTURE, *PGPIPICTURE;

/* NO_ERROR, ERROR_BAD_FORMAT (not a picture, unsupported depth or
 * compression), ERROR_INVALID_DATA (truncated or inconsistent). */
OS2_API APIRET APIENTRY GpiLayerLoadPicture(HPS hps, const BYTE* pbData, ULONG cbData, LONG cxWanted,
                                            LONG cyWanted, PGPIPICTURE ppic);

OS2_END_DECLS

#endif
