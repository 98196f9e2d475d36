# The component types the document windows are built from, and the order in
# which they are created: containers before what they contain.

fm_component_type:
  component_type_number: 1
  component_type_name: 面板
  create_order: 10

fm_component_type:
  component_type_number: 2
  component_type_name: 页框
  create_order: 11

fm_component_type:
  component_type_number: 3
  component_type_name: 页
  create_order: 12

fm_component_type:
  component_type_number: 4
  component_type_name: 表格
  create_order: 30

fm_component_type:
  component_type_number: 5
  component_type_name: 树形列表
  create_order: 30

fm_component_type:
  component_type_number: 6
  component_type_name: 纵向表格
  create_order: 30

fm_component_type:
  component_type_number: 7
  component_type_name: 表格栏带
  create_order: 40

fm_component_type:
  component_type_number: 8
  component_type_name: 备注框
  create_order: 30

fm_component_type:
  component_type_number: 9
  component_type_name: 图片框
  create_order: 30

fm_component_type:
  component_type_number: 14
  component_type_name: 按钮
  create_order: 50

fm_component_type:
  component_type_number: 15
  component_type_name: 工具栏
  create_order: 25

fm_component_type:
  component_type_number: 16
  component_type_name: 标签
  create_order: 50

fm_component_type:
  component_type_number: 17
  component_type_name: 文本框
  create_order: 50

fm_component_type:
  component_type_number: 18
  component_type_name: 备注框(不绑定)
  create_order: 30

fm_component_type:
  component_type_number: 21
  component_type_name: 纵向表格(多记录)
  create_order: 30

fm_component_type:
  component_type_number: 22
  component_type_name: 分类行
  create_order: 50

fm_component_type:
  component_type_number: 23
  component_type_name: 工具栏按钮
  create_order: 50

fm_component_type:
  component_type_number: 24
  component_type_name: 工具栏编辑框
  create_order: 50

fm_component_type:
  component_type_number: 25
  component_type_name: 复选行
  create_order: 50

fm_component_type:
  component_type_number: 26
  component_type_name: 日期行
  create_order: 50

fm_component_type:
  component_type_number: 27
  component_type_name: 日期时间行
  create_order: 50

fm_component_type:
  component_type_number: 28
  component_type_name: 金额行
  create_order: 50

fm_component_type:
  component_type_number: 29
  component_type_name: 普通行
  create_order: 50

fm_component_type:
  component_type_number: 30
  component_type_name: 搜索行
  create_order: 50

fm_component_type:
  component_type_number: 31
  component_type_name: 按钮行
  create_order: 50

fm_component_type:
  component_type_number: 32
  component_type_name: 查找行
  create_order: 50

fm_component_type:
  component_type_number: 33
  component_type_name: 查找行(可输入)
  create_order: 50

fm_component_type:
  component_type_number: 34
  component_type_name: 树形复选列
  create_order: 50

fm_component_type:
  component_type_number: 35
  component_type_name: 树形日期列
  create_order: 50

fm_component_type:
  component_type_number: 36
  component_type_name: 树形日期时间列
  create_order: 50

fm_component_type:
  component_type_number: 37
  component_type_name: 树形金额列
  create_order: 50

fm_component_type:
  component_type_number: 38
  component_type_name: 树形普通列
  create_order: 50

fm_component_type:
  component_type_number: 39
  component_type_name: 树形搜索列
  create_order: 50

fm_component_type:
  component_type_number: 40
  component_type_name: 树形查找列
  create_order: 50

fm_component_type:
  component_type_number: 41
  component_type_name: 树形按钮列
  create_order: 50

fm_component_type:
  component_type_number: 42
  component_type_name: 复选列
  create_order: 50

fm_component_type:
  component_type_number: 43
  component_type_name: 日期列
  create_order: 50

fm_component_type:
  component_type_number: 44
  component_type_name: 日期时间列
  create_order: 50

fm_component_type:
  component_type_number: 45
  component_type_name: 金额列
  create_order: 50

fm_component_type:
  component_type_number: 46
  component_type_name: 图片列
  create_order: 50

fm_component_type:
  component_type_number: 47
  component_type_name: 只读列
  create_order: 50

fm_component_type:
  component_type_number: 48
  component_type_name: 搜索列
  create_order: 50

fm_component_type:
  component_type_number: 49
  component_type_name: 查找列
  create_order: 50

fm_component_type:
  component_type_number: 50
  component_type_name: 按钮列
  create_order: 50

fm_component_type:
  component_type_number: 51
  component_type_name: 查找列(可输入)
  create_order: 50

fm_component_type:
  component_type_number: 52
  component_type_name: 文本列
  create_order: 50

fm_component_type:
  component_type_number: 53
  component_type_name: 文本行
  create_order: 50

fm_component_type:
  component_type_number: 54
  component_type_name: 树形文本列
  create_order: 50

fm_component_type:
  component_type_number: 55
  component_type_name: 复选框
  create_order: 50

fm_component_type:
  component_type_number: 56
  component_type_name: 日期框
  create_order: 50

fm_component_type:
  component_type_number: 57
  component_type_name: 日期时间框
  create_order: 50

fm_component_type:
  component_type_number: 59
  component_type_name: 下拉查找框
  create_order: 50

fm_component_type:
  component_type_number: 60
  component_type_name: 按钮框
  create_order: 50

fm_component_type:
  component_type_number: 61
  component_type_name: 弹出菜单
  create_order: 40

fm_component_type:
  component_type_number: 62
  component_type_name: 菜单项
  create_order: 50

fm_component_type:
  component_type_number: 63
  component_type_name: 树形图片列
  create_order: 50

fm_component_type:
  component_type_number: 64
  component_type_name: 变化触发框
  create_order: 50

fm_component_type:
  component_type_number: 65
  component_type_name: 复选框(不绑定)
  create_order: 50

fm_component_type:
  component_type_number: 67
  component_type_name: 树形栏带
  create_order: 40

fm_component_type:
  component_type_number: 68
  component_type_name: 图表
  create_order: 30

fm_component_type:
  component_type_number: 69
  component_type_name: 流程图
  create_order: 30

fm_component_type:
  component_type_number: 70
  component_type_name: 电子表格
  create_order: 30

fm_component_type:
  component_type_number: 71
  component_type_name: 进度条列
  create_order: 50

fm_component_type:
  component_type_number: 72
  component_type_name: 搜索按钮框
  create_order: 50
