# The menu page of the starter company: the blocks of the bar along the
# bottom (type 1), the column headers of each block (type 2) and the entries
# under them (type 3), each opening a window of one kind for one document
# type. Block 10000 ("常用") comes with the company (database/starter); its
# columns are made per user. Blocks are numbered above it, so that it stands
# first in the bar.
#
# Every block and entry shows a picture set of fm_main_image; the pictures of
# the file announcements are chosen by file_ext. The PNG files are drawn by
# tools/menu-icons.

# Pictures

# 常用
fm_main_image:
  main_image_number: 1
  main_image32: file:images/custom-32.png
  main_image48: file:images/custom-48.png
  main_image64: file:images/custom-64.png
  main_image72: file:images/custom-72.png
# 采购
fm_main_image:
  main_image_number: 2
  main_image32: file:images/purchase-32.png
  main_image48: file:images/purchase-48.png
  main_image64: file:images/purchase-64.png
  main_image72: file:images/purchase-72.png
# 销售
fm_main_image:
  main_image_number: 3
  main_image32: file:images/sales-32.png
  main_image48: file:images/sales-48.png
  main_image64: file:images/sales-64.png
  main_image72: file:images/sales-72.png
# 库存
fm_main_image:
  main_image_number: 4
  main_image32: file:images/stock-32.png
  main_image48: file:images/stock-48.png
  main_image64: file:images/stock-64.png
  main_image72: file:images/stock-72.png
# 基础资料
fm_main_image:
  main_image_number: 5
  main_image32: file:images/basic-32.png
  main_image48: file:images/basic-48.png
  main_image64: file:images/basic-64.png
  main_image72: file:images/basic-72.png
# 采购订单
fm_main_image:
  main_image_number: 11
  main_image32: file:images/order-32.png
  main_image48: file:images/order-48.png
  main_image64: file:images/order-64.png
  main_image72: file:images/order-72.png
# 采购订单查询
fm_main_image:
  main_image_number: 12
  main_image32: file:images/order-query-32.png
  main_image48: file:images/order-query-48.png
  main_image64: file:images/order-query-64.png
  main_image72: file:images/order-query-72.png
# 客户资料
fm_main_image:
  main_image_number: 13
  main_image32: file:images/customer-32.png
  main_image48: file:images/customer-48.png
  main_image64: file:images/customer-64.png
  main_image72: file:images/customer-72.png
# 物料资料
fm_main_image:
  main_image_number: 14
  main_image32: file:images/material-32.png
  main_image48: file:images/material-48.png
  main_image64: file:images/material-64.png
  main_image72: file:images/material-72.png
# 个人设置
fm_main_image:
  main_image_number: 15
  main_image32: file:images/settings-32.png
  main_image48: file:images/settings-48.png
  main_image64: file:images/settings-64.png
  main_image72: file:images/settings-72.png
# 消息
fm_main_image:
  main_image_number: 16
  main_image32: file:images/message-32.png
  main_image48: file:images/message-48.png
  main_image64: file:images/message-64.png
  main_image72: file:images/message-72.png
# 待办业务
fm_main_image:
  main_image_number: 17
  main_image32: file:images/todo-32.png
  main_image48: file:images/todo-48.png
  main_image64: file:images/todo-64.png
  main_image72: file:images/todo-72.png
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
  main_image72: file:images/file-sheet-72.png
# PDF
fm_main_image:
  main_image_number: 33
  file_ext: ".pdf"
  main_image32: file:images/file-pdf-32.png
  main_image48: file:images/file-pdf-48.png
  main_image64: file:images/file-pdf-64.png
  main_image72: file:images/file-pdf-72.png
# 图片
fm_main_image:
  main_image_number: 34
  file_ext: ".jpg;.jpeg;.png;.bmp;.gif"
  main_image32: file:images/file-picture-32.png
  main_image48: file:images/file-picture-48.png
  main_image64: file:images/file-picture-64.png
  main_image72: file:images/file-picture-72.png
# 文本
fm_main_image:
  main_image_number: 35
  file_ext: ".txt;.log"
  main_image32: file:images/file-text-32.png
  main_image48: file:images/file-text-48.png
  main_image64: file:images/file-text-64.png
  main_image72: file:images/file-text-72.png
# 压缩包
fm_main_image:
  main_image_number: 36
  file_ext: ".zip;.rar;.7z"
  main_image32: file:images/file-archive-32.png
  main_image48: file:images/file-archive-48.png
  main_image64: file:images/file-archive-64.png
  main_image72: file:images/file-archive-72.png
# 其他文件
fm_main_image:
  main_image_number: 39
  file_ext: ".*"
  main_image32: file:images/file-other-32.png
  main_image48: file:images/file-other-48.png
  main_image64: file:images/file-other-64.png
  main_image72: file:images/file-other-72.png

# Menu entries

defaults:
  f_invisible: 0

# 采购
ss_main:
  main_number: 11000
  main_caption: 采购
  parent_number: 0
  type_number: 1
  main_image_number: 2
ss_main:
  main_number: 11100
  main_caption: 采购业务
  parent_number: 11000
  type_number: 2
ss_main:
  main_number: 11101
  main_caption: 采购订单
  parent_number: 11100
  type_number: 3
  function_name: kt_order
  order_type_number: 201
  main_image_number: 11
ss_main:
  main_number: 11200
  main_caption: 采购查询
  parent_number: 11000
  type_number: 2
ss_main:
  main_number: 11201
  main_caption: 采购订单查询
  parent_number: 11200
  type_number: 3
  function_name: kt_query
  order_type_number: 301
  main_image_number: 12
ss_main:
  main_number: 11202
  main_caption: 按供应商查询采购订单
  parent_number: 11200
  type_number: 3
  function_name: kt_query
  order_type_number: 303
  main_image_number: 12
# 销售
ss_main:
  main_number: 12000
  main_caption: 销售
  parent_number: 0
  type_number: 1
  main_image_number: 3
ss_main:
  main_number: 12100
  main_caption: 客户
  parent_number: 12000
  type_number: 2
ss_main:
  main_number: 12101
  main_caption: 客户资料
  parent_number: 12100
  type_number: 3
  function_name: kt_query
  order_type_number: 102
  main_image_number: 13
# Sales orders, and the issues made from them (also under 库存业务).
ss_main:
  main_number: 12200
  main_caption: 销售业务
  parent_number: 12000
  type_number: 2
ss_main:
  main_number: 12201
  main_caption: 销售订单
  parent_number: 12200
  type_number: 3
  function_name: kt_order
  order_type_number: 202
  main_image_number: 11
ss_main:
  main_number: 12202
  main_caption: 销售出库单
  parent_number: 12200
  type_number: 3
  function_name: kt_order
  order_type_number: 221
  main_image_number: 11
ss_main:
  main_number: 12300
  main_caption: 销售查询
  parent_number: 12000
  type_number: 2
ss_main:
  main_number: 12301
  main_caption: 销售订单查询
  parent_number: 12300
  type_number: 3
  function_name: kt_query
  order_type_number: 305
  main_image_number: 12
ss_main:
  main_number: 12302
  main_caption: 销售出库单查询
  parent_number: 12300
  type_number: 3
  function_name: kt_query
  order_type_number: 322
  main_image_number: 12
# 库存
ss_main:
  main_number: 13000
  main_caption: 库存
  parent_number: 0
  type_number: 1
  main_image_number: 4
ss_main:
  main_number: 13100
  main_caption: 物料
  parent_number: 13000
  type_number: 2
ss_main:
  main_number: 13101
  main_caption: 物料资料
  parent_number: 13100
  type_number: 3
  function_name: kt_order
  order_type_number: 101
  main_image_number: 14
ss_main:
  main_number: 13200
  main_caption: 库存业务
  parent_number: 13000
  type_number: 2
ss_main:
  main_number: 13201
  main_caption: 采购入库单
  parent_number: 13200
  type_number: 3
  function_name: kt_order
  order_type_number: 211
  main_image_number: 11
ss_main:
  main_number: 13202
  main_caption: 销售出库单
  parent_number: 13200
  type_number: 3
  function_name: kt_order
  order_type_number: 221
  main_image_number: 11
ss_main:
  main_number: 13203
  main_caption: 调拨单
  parent_number: 13200
  type_number: 3
  function_name: kt_order
  order_type_number: 231
  main_image_number: 11
ss_main:
  main_number: 13300
  main_caption: 库存查询
  parent_number: 13000
  type_number: 2
ss_main:
  main_number: 13301
  main_caption: 库存余额
  parent_number: 13300
  type_number: 3
  function_name: kt_query
  order_type_number: 311
  main_image_number: 12
ss_main:
  main_number: 13302
  main_caption: 先进先出明细
  parent_number: 13300
  type_number: 3
  function_name: kt_query
  order_type_number: 312
  main_image_number: 12
ss_main:
  main_number: 13303
  main_caption: 采购入库单查询
  parent_number: 13300
  type_number: 3
  function_name: kt_query
  order_type_number: 321
  main_image_number: 12
ss_main:
  main_number: 13304
  main_caption: 销售出库单查询
  parent_number: 13300
  type_number: 3
  function_name: kt_query
  order_type_number: 322
  main_image_number: 12
ss_main:
  main_number: 13305
  main_caption: 调拨单查询
  parent_number: 13300
  type_number: 3
  function_name: kt_query
  order_type_number: 323
  main_image_number: 12
# 基础资料
ss_main:
  main_number: 14000
  main_caption: 基础资料
  parent_number: 0
  type_number: 1
  main_image_number: 5
ss_main:
  main_number: 14100
  main_caption: 基础档案
  parent_number: 14000
  type_number: 2
ss_main:
  main_number: 14101
  main_caption: 物料资料
  parent_number: 14100
  type_number: 3
  function_name: kt_order
  order_type_number: 101
  main_image_number: 14
ss_main:
  main_number: 14102
  main_caption: 客户资料
  parent_number: 14100
  type_number: 3
  function_name: kt_query
  order_type_number: 102
  main_image_number: 13
ss_main:
  main_number: 14200
  main_caption: 个人事务
  parent_number: 14000
  type_number: 2
ss_main:
  main_number: 14201
  main_caption: 消息记录
  parent_number: 14200
  type_number: 3
  function_name: kt_query
  order_type_number: 269
  main_image_number: 16
ss_main:
  main_number: 14202
  main_caption: 待办业务
  parent_number: 14200
  type_number: 3
  function_name: kt_modal_query
  order_type_number: 236
  main_image_number: 17
ss_main:
  main_number: 14203
  main_caption: 个人设置
  parent_number: 14200
  type_number: 3
  function_name: kt_modal_query
  order_type_number: 235
  main_image_number: 15
ss_main:
  main_number: 14300
  main_caption: 系统维护
  parent_number: 14000
  type_number: 2
ss_main:
  main_number: 14301
  main_caption: 数据维护
  parent_number: 14300
  type_number: 3
  function_name: kt_query
  order_type_number: 241
  main_image_number: 12
# For administrators: only the administrator's role is granted it.
ss_main:
  main_number: 14302
  main_caption: 数据同步
  parent_number: 14300
  type_number: 3
  function_name: kt_dbsync
  order_type_number: 1
  main_image_number: 15

# The administrator's role sees every entry anyway (f_all_menu); its grants
# stand here for roles copied from it.

defaults:
  role_number: 1
  f_view: 1

pv_main:
  main_number: 11000
pv_main:
  main_number: 11100
pv_main:
  main_number: 11101
pv_main:
  main_number: 11200
pv_main:
  main_number: 11201
pv_main:
  main_number: 11202
pv_main:
  main_number: 12000
pv_main:
  main_number: 12100
pv_main:
  main_number: 12101
pv_main:
  main_number: 12200
pv_main:
  main_number: 12201
pv_main:
  main_number: 12202
pv_main:
  main_number: 12300
pv_main:
  main_number: 12301
pv_main:
  main_number: 12302
pv_main:
  main_number: 13000
pv_main:
  main_number: 13100
pv_main:
  main_number: 13101
pv_main:
  main_number: 13200
pv_main:
  main_number: 13201
pv_main:
  main_number: 13202
pv_main:
  main_number: 13203
pv_main:
  main_number: 13300
pv_main:
  main_number: 13301
pv_main:
  main_number: 13302
pv_main:
  main_number: 13303
pv_main:
  main_number: 13304
pv_main:
  main_number: 13305
pv_main:
  main_number: 14000
pv_main:
  main_number: 14100
pv_main:
  main_number: 14101
pv_main:
  main_number: 14102
pv_main:
  main_number: 14200
pv_main:
  main_number: 14201
pv_main:
  main_number: 14202
pv_main:
  main_number: 14203
pv_main:
  main_number: 14300
pv_main:
  main_number: 14301
pv_main:
  main_number: 14302
