# Finishes build-web/site/ once its files are in place: writes sw.js, the service worker, from
# web/service_worker.js.in with the list of the site's files and a version that is a hash of
# all of them, so that any change to any file makes a new worker and a new cache.
#   cmake -DSITE=build-web/site -DSOURCE=web -P web/site.cmake
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(all "")
set(list "'./'")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} hash)
  string(APPEND all "${f} ${hash}\n")
  # Names relative to the worker, as the page asks for them (the browser encodes the rest).
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 POTERIN_SITE_VERSION)
set(POTERIN_SITE_FILES ${list})
configure_file(${SOURCE}/service_worker.js.in ${SITE}/sw.js @ONLY)
