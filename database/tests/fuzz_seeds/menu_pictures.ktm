# 文档
fm_main_image:
  main_image_number: 31
  file_ext: ".doc;.docx;.wps;.rtf"
  main_image32: file:images/file-doc-32.png
  main_image48: file:images/file-doc-48.png
  main_image64: file:images/file-doc-64.png
  main_image72: file:images/file-doc-72.png
# 表格
fm_main_image:
  main_image_number: 32
  file_ext: ".xls;.xlsx;.et;.csv"
  main_image32: file:images/file-sheet-32.png
  main_image48: file:images/file-sheet-48.png
  main_image64: file:images/file-sheet-64.png
