# A toolbar icon, with Windows line ends.
fm_icon:
  icon_number: 7
  icon_name: " 保存 "
  icon_image_png: base64:iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==
fm_icon:
  icon_number: 8
  icon_name: ~
  icon_image_png: ~
