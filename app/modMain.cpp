/*
 * Brings the windows up in order, then hands the thread to the monitoring loop.
 */
#include "app/modMain.h"

#include "app/frmQuarnGL.h"
#include "platform/Platform.h"
#include "skin/Layout.h"
#include "skin/Outline.h"
#include "splash/frmLoad.h"

namespace modMain {

std::string AppDir;

std::string MakeAppDir(const std::string& programDir, char separator) {
  if (!programDir.empty() && programDir.back() == separator) return programDir;
  return programDir + separator;
}

void Main() {
  // Tested before any window exists, so a second start shows no splash.
  if (platform::PrevInstance()) platform::EndProcess();
  LoadForm().Show();
  platform::DoEvents();
  // The first use of the main window creates and loads it.
  QuarnGL().SetPicture(QuarnGL().imgSkin.GetPicture());
  frmQuarnGL& form = QuarnGL();
  // Must precede ApplySkinRegion(), which is given picMask.
  form.picMask.SetPicture(form.imgMask.GetPicture());
  skin::LayOutFrame(form, form.lblMoveF, form.imgDesk);
  skin::ApplySkinRegion(form, form.picMask);
  CloseSplash();
  // Set before the window shows, because imgRec_Click() passes it on as the log's directory.
  AppDir = MakeAppDir(platform::AppPath(), platform::PathSeparator());
  form.Show();
  platform::DoEvents();
  form.StartStat();
}

}  // namespace modMain
