# A full repaint of the gallery frame: every standard control, text in each
# face and the drawing, into the frame's backing surface.
if(TARGET gallerywindow)
  add_executable(bench_gallery ${CMAKE_CURRENT_LIST_DIR}/bench_gallery.cpp)
  target_link_libraries(bench_gallery PRIVATE gallerywindow benchmark::benchmark)
endif()
