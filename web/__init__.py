"""The installer in a web page: the site's builder and a server for it, run
from the tree's top as modules (`python3 -m web.serve build/web`)."""
